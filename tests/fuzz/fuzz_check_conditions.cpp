// The whole reading and checking of the twelve field texts.
// Input: the first byte picks the decimal symbol; the rest is split at line
// feeds into the twelve texts in reading order (missing ones are empty, line
// feeds beyond the eleventh stay in the file name).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "calc/March.h"
#include "platform/DecimalSymbol.h"
#include "platform/MessageSink.h"
#include "run/InputChecks.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

class CountingSink final : public MessageSink {
public:
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    void ShowErrorReport(std::string_view text) override { errorReports.emplace_back(text); }
    std::vector<std::string> messages;
    std::vector<std::string> errorReports;
};

const char* const KnownMessages[] = {
    "Input value is not correct!",
    "Value of Density is not correct",
    "Value of Specific Heat is not correct",
    "Value of Thermal Conductivity is not correct",
    "Value of Diameter is not correct",
    "Value of Heat Transfer Coefficient is not correct",
    "Value of Length is not correct",
    "Value of Speed is not correct",
    "Value of Outer Temperature is not correct",
    "Value of Initial Temperature is not correct",
    "Value of Increment \xCE\x94z is not correct",
    "Value of Number of Layers is not correct",
    "Save File Name is not correct",
    "Number of Layers is to large",
    "Length is too large or Increment is too small",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char separator = (data[0] & 1) ? ',' : '.';
    SetDecimalSymbol(separator);
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    TFieldTexts texts;
    std::size_t start = 0;
    for (std::size_t field = 0; field < texts.size() && start <= input.size(); ++field) {
        const std::size_t end = field + 1 < texts.size() ? input.find('\n', start) : std::string_view::npos;
        const std::size_t stop = end == std::string_view::npos ? input.size() : end;
        texts[field] = std::string(input.substr(start, stop - start));
        start = stop + 1;
    }

    CountingSink sink;
    MessageSink* const previous = SetMessageSink(&sink);
    TInputConditions c;
    const TCheckResult result = CheckConditions(c, texts);
    SetMessageSink(previous);

    Require(sink.errorReports.empty(), "the checks raise no error report", input);
    Require(sink.messages.empty(), "the checks show nothing: they return the refusal", input);
    if (!result.Passed()) {
        Require(std::find(std::begin(KnownMessages), std::end(KnownMessages), result.Refusal->Message) !=
                    std::end(KnownMessages),
                "the message is one of the checks' texts", result.Refusal->Message);
        return 0;
    }
    const double reals[] = {c.Density, c.SpecificHeat, c.Conductivity,     c.Diameter,           c.HeatTransferCoeff,
                            c.Length,  c.Speed,        c.OuterTemperature, c.InitialTemperature, c.Increment};
    for (std::size_t field = 0; field < std::size(reals); ++field) {
        Require(std::isfinite(reals[field]) && reals[field] > 0, "every real is finite and positive", texts[field]);
        const std::optional<double> again = TextToReal(texts[field], separator);
        Require(again && *again == reals[field], "every real is its text's value", texts[field]);
    }
    Require(c.Layers >= 3 && c.Layers <= 100, "3 <= Layers <= 100", texts[LayersField]);
    Require(CountMarchRows(c.Length, c.Increment) <= MaxRows, "the march fits the table", input);
    Require(!c.SaveFileName.empty() && c.SaveFileName == texts[SaveFileNameField],
            "the file name is the non-empty text as typed", texts[SaveFileNameField]);
    return 0;
}
