#include "platform/Printing.h"

#include "platform/Graphics.h"

std::shared_ptr<Graphics> OpenPrinterDialog(PrinterSetup&, Window*) { return nullptr; }

namespace Printing {
void setPrintToPDF(const std::string&, int, int) {}
void setNextPrintCancelled() {}
void clearRedirection() {}
} // namespace Printing
