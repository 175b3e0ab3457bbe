// Printer text output: the document that the print-to-printer statement writes
// and the end-of-document statement hands over. Where it goes is the setting
// BASALT_PRINTER: a file path (appended to), or "|command" (the document is
// piped to the command, run by /bin/sh); without the setting the document is
// piped to `lp` when that is installed.
#pragma once

#include "loader/runtime_state.hpp"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace basalt {

class PrinterDocument : public SubsystemState {
public:
    static constexpr SubsystemSlot kSlot = SubsystemSlot::Printer;

    // A document still open at the end of the run is handed over then.
    ~PrinterDocument() override;

    bool is_open() const { return m_fd >= 0; }
    // Opens the destination; an I/O error when there is none or it fails.
    void open();
    // Writes text straight through; an I/O error when the write fails.
    void write(std::string_view text);
    // Closes the document, which hands it over (a command gets end of file and
    // is waited for); an I/O error when that fails.
    void close();

private:
    int m_fd = -1;
    pid_t m_command = -1; // the printing command, when the document is piped
    std::string m_destination;
};

}
