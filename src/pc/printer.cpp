#include "pc/printer.h"

namespace pc {
namespace {

PrinterDevice* g_printer = nullptr;

}  // namespace

void set_printer(PrinterDevice* printer) {
  g_printer = printer;
}

PrinterDevice* printer() {
  return g_printer;
}

}  // namespace pc
