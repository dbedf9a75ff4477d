/*
 * A function-local static holds the one shared set of main-window hooks.
 */
#include "windows/MainWindowLink.h"

MainWindowLink& MainWindowLink::get() {
    static MainWindowLink link;
    return link;
}
