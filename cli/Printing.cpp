#include "cli/Printing.h"

#include <cstdio>

#include "platform/NumberText.h"

namespace {

std::FILE* AnswerStream = stdout;

} // namespace

void SetAnswerStream(std::FILE* stream) { AnswerStream = stream; }

void Print(const std::string& line)
{
    std::fputs(line.c_str(), AnswerStream);
    std::fputc('\n', AnswerStream);
}

void PrintError(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

std::string Padded(const std::string& text, std::size_t width)
{
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Temperature(double value, char decimalSymbol) { return DecimalText(value, 2, decimalSymbol); }
