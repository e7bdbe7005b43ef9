#pragma once
// Small helpers for the command line's output: plain lines, one JSON object per line,
// and a live status line on stderr when it is a terminal.
#include <QString>
#include <nlohmann/json.hpp>

namespace norvalin::cli {

void printLine(const QString &text);      // stdout, with a newline, flushed
void printError(const QString &text);     // stderr, with a newline
void printJson(const nlohmann::ordered_json &object); // stdout, compact, one line
bool stderrIsTerminal();
// Rewrites the current stderr line (only on a terminal); clearLiveLine ends it.
void printLiveLine(const QString &text);
void clearLiveLine();

} // namespace norvalin::cli
