// Settings that the maker builds in, read once from Resources/conchiva.conf (key=value lines).
// Each can be overridden by an environment variable, which is how tests point the program at a
// loopback server.
#pragma once

#include <string>

namespace Settings {
std::string DatabaseKey();  // CONCHIVA_DB_KEY; the one key of every database file
std::string WebHost();      // CONCHIVA_WEB_HOST
std::string SecureHost();   // CONCHIVA_SECURE_HOST
std::string SupportEmail(); // CONCHIVA_SUPPORT_EMAIL
std::string SupportPhone(); // CONCHIVA_SUPPORT_PHONE
std::string UpdateScheme(); // CONCHIVA_UPDATE_SCHEME ("http" or "https")
std::string ExtraCAFile();  // CONCHIVA_EXTRA_CA_FILE; empty for none
std::string SystemRoot();   // CONCHIVA_SYSTEM_ROOT; the folder read as the host's root, "/" when empty
// The value of any key: the environment variable CONCHIVA_<KEY upper-cased> first, then the file.
std::string value(const std::string& key);
// Tests point the settings at another file (empty text: the bundle's default again).
void setConfigFile(const std::string& path);
} // namespace Settings
