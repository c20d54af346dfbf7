// The host's printers behind the emulated printer device:
//   ZOKA_PRINTER=NAME.ans / .png / .txt  a picture of the screen as shown
//                                        (a new file each time: NAME-1.ans...)
//   ZOKA_PRINTER=FILE                    the printed bytes appended to FILE
//   unset, with `lp` on PATH             each print a job to the spooler
//   otherwise                            no printer: it is off line
#pragma once
#include <chrono>
#include <memory>
#include <string>

#include "pc/printer.h"

namespace host {

std::unique_ptr<pc::PrinterDevice> printer_from_environment();

enum class PictureKind { kAnsi, kPng, kText };
std::unique_ptr<pc::PrinterDevice> make_picture_printer(const std::string& path, PictureKind kind);
std::unique_ptr<pc::PrinterDevice> make_file_printer(const std::string& path);
// lp gets `patience` to take the job and end; one that takes longer is
// ended and the print fails.
constexpr std::chrono::milliseconds kSpoolPatience{10'000};
std::unique_ptr<pc::PrinterDevice> make_spool_printer(
    const std::string& lp_path, std::chrono::milliseconds patience = kSpoolPatience);

// `path`, or when it exists the first free "stem-N.ext".
std::string free_picture_path(const std::string& path);

}  // namespace host
