/*
 * Models a whole run on its own terms. ReferenceMarch steps a radial temperature profile along z,
 * solving one linear system per increment. ReferenceNotation writes a number to bounded
 * significant digits and decimals, and ReferenceFile lays out the result file from both. Each
 * stored quantity is worked in long double and rounded once to double, so results can be compared
 * bit for bit.
 */
#include "tests/run/ReferenceModel.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "tests/support/TextbookSolve.h"

namespace {

using X = long double;

// Every stored value passes through here once; intermediates such as surface and B stay long
// double.
double Rounded(X value) { return static_cast<double>(value); }

} // namespace

ReferenceTable ReferenceMarch(const TInputConditions& c)
{
    const X pi = 3.1415926L;
    const int N = c.Layers;
    const int n = N + 1;
    // The small margin lets the row at z equal to Length survive the rounding of repeated
    // additions of Increment.
    const double zEnd = Rounded(X(c.Length) + 0.0001L);
    // Speed in m/min times 100 over 60 gives cm per second, matching the cm lengths.
    const double v = Rounded(X(c.Speed) * 100 / 60);
    const double R = Rounded(X(c.Diameter) / 2);
    const double dr = Rounded(X(R) / N);
    const double a = Rounded(X(c.Conductivity) / (X(c.Density) * X(c.SpecificHeat) * X(v)));
    const double Fo = Rounded(X(a) * X(c.Increment) / (X(dr) * X(dr)));
    // h dr / k is an intermediate of its two entries, never stored.
    const X surface = X(c.HeatTransferCoeff) * X(dr) / X(c.Conductivity);

    // Kept off the stack: the textbook solve takes its own copy as well.
    auto A = std::make_unique<TMatrix>();
    TVector b;
    // Nodes run from 1 on the axis to n = N + 1 on the surface; T[0] only pads the index.
    std::vector<double> T(static_cast<std::size_t>(n) + 1, c.InitialTemperature);
    double mean = c.InitialTemperature;
    double z = 0.0;

    ReferenceTable table;
    // Each pass records the state before stepping, so row 0 holds the initial temperature and the
    // state stepped past zEnd is dropped.
    for (;;) {
        table.z.push_back(z);
        table.nodes.emplace_back(T.begin() + 1, T.end());
        table.mean.push_back(mean);

        for (int row = 1; row <= n; ++row)
            for (int column = 1; column <= n; ++column)
                (*A)[row][column] = 0.0;
        (*A)[1][1] = Rounded(2 * X(Fo) + 1);
        (*A)[1][2] = Rounded(-2 * X(Fo));
        b[1] = Rounded((1 - 2 * X(Fo)) * T[1] + 2 * X(Fo) * T[2]);
        for (int m = 2; m <= N; ++m) {
            // B is 1 over twice the node's step count from the axis: node 2 gives 0.5, weighting
            // its outer neighbour by 1.5 and the inner by 0.5.
            const X B = 1 / (X(m - 1) * 2);
            const X halfFo = X(-Fo) / 2;
            (*A)[m][m - 1] = Rounded((1 - B) * halfFo);
            (*A)[m][m] = Rounded(1 + X(Fo));
            (*A)[m][m + 1] = Rounded((1 + B) * halfFo);
            b[m] = Rounded(((1 + B) * T[static_cast<std::size_t>(m) + 1] - 2 * X(T[static_cast<std::size_t>(m)]) +
                            (1 - B) * T[static_cast<std::size_t>(m) - 1]) *
                               (X(Fo) / 2) +
                           T[static_cast<std::size_t>(m)]);
        }
        (*A)[n][n - 1] = -1.0;
        (*A)[n][n] = Rounded(surface + 1);
        // Surface row: -T[n-1] + (1 + h dr / k) T[n] = (h dr / k) times the outer temperature.
        b[n] = Rounded(surface * X(c.OuterTemperature));

        const TextbookResult solved = TextbookSolve(*A, b, n, false);
        for (int m = 1; m <= n; ++m)
            T[static_cast<std::size_t>(m)] = solved.x[m];

        double sum = 0.0;
        // Each ring adds its area times its two nodes' average; divided by the whole area, that is
        // the mean.
        for (int j = 1; j <= N; ++j) {
            const X outer = X(j) * X(dr);
            const X inner = X(j - 1) * X(dr);
            sum = Rounded((outer * outer - inner * inner) * pi *
                              (X(T[static_cast<std::size_t>(j)]) + X(T[static_cast<std::size_t>(j) + 1])) / 2 +
                          X(sum));
        }
        mean = Rounded(X(sum) / (pi * X(R) * X(R)));

        z = Rounded(X(z) + X(c.Increment));
        if (z > zEnd)
            break;
    }
    return table;
}

// Rounds 18 correctly rounded significant digits half up to what precision and decimals allow,
// then writes fixed point, or E notation when the integer part has more digits than the precision.
std::string ReferenceNotation(double value, int precision, int digits, char separator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    const int P = precision < 2 ? 2 : precision > 18 ? 18 : precision;
    const int D = digits < 0 ? 0 : digits > 18 ? 18 : digits;

    // 18 significant digits, correctly rounded: "d.ddd...de+XX".
    std::string kept;
    int exponent = 0;
    if (value != 0) {
        char text[64];
        const auto end =
            std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::scientific, 17).ptr;
        const std::string expansion(text, end);
        const std::string all = expansion.substr(0, 1) + expansion.substr(2, 17);
        // exponent counts the digits before the point: 190 gives 3, 0.06 gives -1.
        exponent = std::atoi(expansion.c_str() + expansion.find('e') + 1) + 1;
        // Keep the fewer of the digits the decimals reach and the precision; below zero none are
        // kept and the value shows as zero.
        const int count = exponent + D < P ? exponent + D : P;
        if (count >= 18) {
            kept = all;
        } else if (count >= 0) {
            kept = all.substr(0, static_cast<std::size_t>(count));
            // Half up, carrying through nines: 0.06 at one decimal has count 0, its 6 rounds up to
            // kept 1 with exponent 0, written 0.1.
            if (all[static_cast<std::size_t>(count)] >= '5') {
                int at = count - 1;
                while (at >= 0 && kept[static_cast<std::size_t>(at)] == '9')
                    kept[static_cast<std::size_t>(at--)] = '0';
                if (at < 0) {
                    kept = "1";
                    ++exponent;
                } else {
                    ++kept[static_cast<std::size_t>(at)];
                }
            }
        }
        while (!kept.empty() && kept.back() == '0')
            kept.pop_back();
    }
    const bool negative = value < 0 && !kept.empty();
    if (kept.empty())
        exponent = 0;

    std::string out = negative ? "-" : "";
    // 123456 at precision 5 and 1 decimal keeps 12346 with exponent 6 and gives 1.2346E5; the
    // power is zero-padded to D digits when D is 1 to 4.
    if (exponent > P) {
        out += kept[0];
        if (kept.size() > 1)
            out += separator + kept.substr(1);
        std::string power = std::to_string(exponent - 1);
        const std::size_t width = D >= 1 && D <= 4 ? static_cast<std::size_t>(D) : 1;
        while (power.size() < width)
            power.insert(power.begin(), '0');
        return out + "E" + power;
    }
    std::string fraction;
    if (exponent <= 0) {
        out += "0";
        fraction = std::string(static_cast<std::size_t>(-exponent < D ? -exponent : D), '0') + kept;
    } else {
        for (int place = 0; place < exponent; ++place)
            out += place < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(place)] : '0';
        if (static_cast<int>(kept.size()) > exponent)
            fraction = kept.substr(static_cast<std::size_t>(exponent));
    }
    if (D > 0) {
        fraction.resize(static_cast<std::size_t>(D), '0');
        out += separator + fraction;
    }
    return out;
}

// Writes ten inputs, the layer count, two blank lines and the heading, 14 lines in all, then one
// line per march row, each ended by CR LF.
std::string ReferenceFile(const TInputConditions& c, char separator)
{
    const std::string celsius = "\x81\x8E";
    const std::string delta = "\x83\xA2";
    // Name, blanks, the unit in parentheses ending at byte 38, " =  ".
    auto label = [](const std::string& name, const std::string& unit) {
        // The closing parenthesis lands on byte 38, each unit counted by its bytes.
        const std::size_t used = name.size() + unit.size() + 2;
        return name + std::string(38 - used, ' ') + "(" + unit + ") =  ";
    };
    struct Line {
        std::string label;
        double value;
        int precision;
        int digits;
    };
    const Line lines[] = {
        {label("Density", "g/cm3"), c.Density, 5, 2},
        {label("Specific Heat", "cal/g." + celsius), c.SpecificHeat, 5, 2},
        {label("Thermal Conductivity", "cal/s.cm." + celsius), c.Conductivity, 7, 5},
        {label("Diameter", "cm"), c.Diameter, 7, 4},
        {label("Heat Transfer Coeff.", "cal/cm2.s." + celsius), c.HeatTransferCoeff, 7, 5},
        {label("Length", "cm"), c.Length, 6, 1},
        {label("Speed", "m/min"), c.Speed, 5, 1},
        {label("Outer Temperature", celsius), c.OuterTemperature, 5, 1},
        {label("Initial Temperature", celsius), c.InitialTemperature, 5, 1},
        {label("Increment " + delta + "z", "cm"), c.Increment, 6, 2},
    };
    std::string file;
    for (const Line& line : lines)
        file += line.label + ReferenceNotation(line.value, line.precision, line.digits, separator) + "\r\n";
    file += "Number of Layers" + std::string(23, ' ') + "=  " + std::to_string(c.Layers) + "\r\n";
    file += "\r\n\r\n";
    file += "   Z";
    for (int k = 1; k <= 10; ++k)
        file += "    T" + std::to_string(k);
    file += "   T11   TAV\r\n";

    auto field = [separator](double value) {
        std::string text = ReferenceNotation(value, 5, 1, separator);
        if (text.size() >= 3 && text.size() < 5)
            text.insert(0, 5 - text.size(), ' ');
        return text;
    };
    const int N = c.Layers;
    int shown[11];
    for (int k = 1; k <= 11; ++k)
        shown[k - 1] = k == 1 ? 1 : k == 11 ? N + 1 : (k - 1) * N / 10 + 1;
    const ReferenceTable table = ReferenceMarch(c);
    for (std::size_t row = 0; row < table.z.size(); ++row) {
        file += field(table.z[row]) + "  ";
        for (int node : shown)
            file += field(table.nodes[row][static_cast<std::size_t>(node) - 1]) + " ";
        file += field(table.mean[row]) + "\r\n";
    }
    return file;
}
