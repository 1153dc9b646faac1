#include "cli/SweepOutput.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/ExitCodes.h"
#include "cli/Printing.h"
#include "cli/SweepProgress.h"
#include "run/AnswerText.h"
#include "run/Sweep.h"

namespace {

// A CSV field, quoted when it holds the separator, a quote or a line end.
std::string CsvField(const std::string& text, char separator)
{
    if (text.find_first_of(std::string(1, separator) + "\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

class SweepPrinter {
public:
    SweepPrinter(const TSweepRequest& request, const TAnswerRequest& answers, char symbol, std::FILE* out)
        : request_(request)
        , answers_(answers)
        , symbol_(symbol)
        , out_(out)
        , csv_(answers.SweepCsv.has_value())
        ,
        // Where the comma is the decimal symbol, spreadsheets expect the semicolon between fields.
        separator_(symbol == ',' ? ';' : ',')
    {
        for (const TSweepOption& sweep : answers.Sweeps) {
            std::size_t width = sweep.Name.size();
            for (const std::string& text : sweep.Texts)
                width = std::max(width, text.size());
            widths_.push_back(width);
        }
        if (answers.Target)
            targetTitle_ = std::string(TargetQuantityName(answers.Quantity)) + " reaches " +
                           Figure(*answers.Target, symbol) + " C at z, cm";
    }

    void Header()
    {
        std::string line;
        if (csv_) {
            for (const TSweepOption& sweep : answers_.Sweeps)
                line += sweep.Name + separator_;
            line += std::string("axis") + separator_ + "surface" + separator_ + "mean" + separator_;
            if (answers_.Target)
                line += CsvField(targetTitle_, separator_) + separator_;
            line += "note";
        } else {
            for (std::size_t k = 0; k < answers_.Sweeps.size(); ++k)
                line += (k ? "  " : "") + Padded(answers_.Sweeps[k].Name, widths_[k]);
            line += "  " + Padded("axis, C", TemperatureWidth) + "  " + Padded("surface, C", TemperatureWidth) + "  " +
                    Padded("mean, C", TemperatureWidth);
            if (answers_.Target)
                line += "  " + targetTitle_;
        }
        Write(line);
    }

    void Line(std::size_t index, const TSweepLine& result)
    {
        const std::vector<std::size_t> position = SweepPosition(request_, index);
        std::string line;
        for (std::size_t k = 0; k < answers_.Sweeps.size(); ++k) {
            const std::string& value = answers_.Sweeps[k].Texts[position[k]];
            if (csv_)
                line += CsvField(value, separator_) + separator_;
            else
                line += (k ? "  " : "") + Padded(value, widths_[k]);
        }
        if (result.Refused) {
            if (csv_)
                line += std::string(answers_.Target ? 4 : 3, separator_) + CsvField(result.Message, separator_);
            else
                line += "  " + result.Message;
            Write(line);
            return;
        }
        std::string target;
        std::string note;
        if (answers_.Target) {
            if (!result.TargetInRange)
                note = "target outside the range";
            else if (!result.Crossing.Reached)
                note = "not reached within the length";
            else
                target = csv_ ? ShortestText(result.Crossing.Z, symbol_) : DecimalText(result.Crossing.Z, 2, symbol_);
        }
        if (csv_) {
            line += ShortestText(result.Axis, symbol_) + separator_ + ShortestText(result.Surface, symbol_) +
                    separator_ + ShortestText(result.Mean, symbol_) + separator_;
            if (answers_.Target)
                line += target + separator_;
            line += CsvField(note, separator_);
        } else {
            line += "  " + Padded(Temperature(result.Axis, symbol_), TemperatureWidth) + "  " +
                    Padded(Temperature(result.Surface, symbol_), TemperatureWidth) + "  " +
                    Padded(Temperature(result.Mean, symbol_), TemperatureWidth);
            if (answers_.Target)
                line += "  " + Padded(target.empty() ? note : target, targetTitle_.size());
        }
        Write(line);
    }

    // The CSV's last row after Ctrl-C: every field empty but the note.
    void Interrupted(std::size_t delivered, std::size_t total)
    {
        if (csv_)
            Write(std::string(answers_.Sweeps.size() + (answers_.Target ? 4 : 3), separator_) +
                  "cancelled: " + std::to_string(delivered) + " of " + std::to_string(total) + " runs");
    }

    bool Failed() const { return failed_; }
    int Error() const { return error_; }

private:
    static constexpr std::size_t TemperatureWidth = 10;

    void Write(const std::string& line)
    {
        if (failed_)
            return;
        if (std::fputs(line.c_str(), out_) < 0 || std::fputc('\n', out_) == EOF || std::fflush(out_) != 0) {
            failed_ = true;
            error_ = errno;
        }
    }

    const TSweepRequest& request_;
    const TAnswerRequest& answers_;
    char symbol_;
    std::FILE* out_;
    bool csv_;
    char separator_;
    std::vector<std::size_t> widths_;
    std::string targetTitle_;
    bool failed_ = false;
    int error_ = 0;
};

} // namespace

int PrintSweep(const TAnswerRequest& answers, const TFieldTexts& texts, char symbol)
{
    TSweepRequest request;
    request.Base = texts;
    for (const TSweepOption& sweep : answers.Sweeps)
        request.Axes.push_back({sweep.Field, sweep.Texts});
    request.Target = answers.Target;
    request.Quantity = answers.Quantity;
    request.Threads = answers.Jobs;
    const std::size_t total = SweepSize(request);
    if (total > MaxSweepRuns) {
        PrintError("A sweep runs at most " + std::to_string(MaxSweepRuns) + " combinations");
        return UsageError;
    }

    std::FILE* out = stdout;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, &std::fclose);
    const bool toFile = answers.SweepCsv && *answers.SweepCsv != "-";
    if (toFile) {
        file.reset(std::fopen(answers.SweepCsv->c_str(), "w"));
        if (!file) {
            PrintError("Can not create " + *answers.SweepCsv + ": " + std::strerror(errno));
            return FileFailure;
        }
        out = file.get();
    }

    SweepPrinter printer(request, answers, symbol, out);
    printer.Header();
    ProgressBar bar(total);
    const InterruptGuard interrupt;
    const std::size_t delivered = RunSweep(
        request,
        [&](std::size_t index, const TSweepLine& line) {
            bar.MakeRoomForLine();
            printer.Line(index, line);
        },
        [&](std::size_t done, std::size_t) { bar.Show(done); }, &interrupt.Requested());
    bar.Clear();
    if (delivered < total)
        printer.Interrupted(delivered, total);

    const bool closed = !toFile || std::fclose(file.release()) == 0;
    if (printer.Failed() || !closed) {
        PrintError("Can not write the sweep to " + (toFile ? *answers.SweepCsv : std::string("standard output")) +
                   ": " + std::strerror(printer.Failed() ? printer.Error() : errno));
        return FileFailure;
    }
    if (delivered < total) {
        PrintError("Interrupted: " + std::to_string(delivered) + " of " + std::to_string(total) + " runs shown");
        return Interrupted;
    }
    if (toFile)
        Print("Sweep of " + std::to_string(total) + " runs written to " + *answers.SweepCsv);
    return Success;
}
