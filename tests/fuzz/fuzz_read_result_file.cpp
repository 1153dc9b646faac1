// Reading a result file: any bytes either fail with the number of a line
// that exists and a text saying what was expected, or read into contents
// that, written out again, give back exactly the bytes read (line ends
// aside). So nothing is accepted that this program could not have written.

#include <cstddef>
#include <cstdint>
#include <string>

#include "report/FixedNotation.h"
#include "report/ResultFile.h"
#include "report/ResultFileReader.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

std::string WrittenAgain(const TResultFileContents& contents)
{
    std::string text;
    for (int item = 1; item <= 11; ++item)
        text += HeaderLabel(item) + contents.ValueTexts[static_cast<std::size_t>(item - 1)] + "\n";
    text += "\n\n";
    text += ColumnTitles;
    text += "\n";
    const char separator = contents.DecimalSeparator;
    for (const TResultRow& row : contents.Rows) {
        text += FormatFixed(5, 1, row.Z, separator) + "  ";
        for (int k = 1; k <= 11; ++k)
            text += FormatFixed(5, 1, row.T[k], separator) + " ";
        text += FormatFixed(5, 1, row.TAV, separator) + "\n";
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TResultFileContents contents;
    TResultFileError error;
    if (!ParseResultFile(bytes, contents, error)) {
        Require(error.Line >= 1 && error.Line <= MaxResultFileLines + 1, "the error names a line", error.Text());
        Require(!error.Expected.empty(), "the error says what was expected", error.Text());
        return 0;
    }
    Require(!contents.Rows.empty() && contents.Rows.size() <= static_cast<std::size_t>(MaxRows), "1 to 1001 rows",
            bytes.substr(0, 200));
    Require(contents.Conditions.Layers >= 3 && contents.Conditions.Layers <= 100, "3 to 100 layers",
            contents.ValueTexts[10]);
    const OneBasedArray<int, 11> columns = ColumnNodes(contents.Conditions.Layers);
    Require(contents.Columns.items == columns.items, "the columns are those of the layers", contents.ValueTexts[10]);
    std::string normalised(bytes);
    for (std::size_t at = 0; (at = normalised.find("\r\n", at)) != std::string::npos;)
        normalised.erase(at, 1);
    Require(WrittenAgain(contents) == normalised, "written again, the contents give the same bytes",
            bytes.substr(0, 200));
    return 0;
}
