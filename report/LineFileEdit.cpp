// The in-place edit of a line file: toml++ keeps where each value stands in
// the text, so a changed value is replaced there and the rest of the text
// is copied as it was.

#include "report/LineFileEdit.h"

#include <algorithm>
#include <exception>
#include <map>

#include <toml++/toml.h>

#include "report/LineFile.h"
#include "report/LineFileEntries.h"
#include "report/LineFileSchema.h"

using namespace LineFile;

namespace {

// Byte offsets of the places toml++ gives as lines and columns (columns in
// code points).
class TTextPlaces {
public:
    explicit TTextPlaces(std::string_view text) : text_(text)
    {
        starts_.push_back(0);
        for (std::size_t at = 0; at < text.size(); ++at)
            if (text[at] == '\n')
                starts_.push_back(at + 1);
    }

    // The start of a line from 1; the text's end past its last line.
    std::size_t LineStart(std::size_t line) const
    {
        return line >= 1 && line <= starts_.size() ? starts_[line - 1] : text_.size();
    }

    std::size_t Offset(const toml::source_position& position) const
    {
        std::size_t at = LineStart(position.line);
        for (std::size_t column = 1; column < position.column && at < text_.size() && text_[at] != '\n'; ++column) {
            ++at;
            while (at < text_.size() && (static_cast<unsigned char>(text_[at]) & 0xC0) == 0x80)
                ++at;
        }
        return at;
    }

    // The start of the line after the one that holds offset.
    std::size_t NextLineStart(std::size_t offset) const
    {
        const std::size_t end = text_.find('\n', offset);
        return end == std::string_view::npos ? text_.size() : end + 1;
    }

    // Whether the line holds nothing but a comment.
    bool CommentLine(std::size_t line) const
    {
        const std::size_t start = LineStart(line);
        const std::size_t first = text_.find_first_not_of(" \t", start);
        return first != std::string_view::npos && text_[first] == '#';
    }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

struct TChange {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::string Text;
};

// A table of the file from its header (with the comment lines just above
// it) to the next table's.
struct TBlock {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::size_t HeaderLine = 0;
    const toml::table* Table = nullptr;
    TLineTable Kind = TLineTable::Wire;
    std::size_t Zone = 0; // the file's index of a [[zone]] or a [[layer]]
    std::vector<TChange> Changes;
};

// Why the file cannot be edited in place.
struct TLayoutProblem {
    std::string Reason;
};

bool Bare(const std::string& value) { return !value.empty() && value.front() != '"' && value.front() != '{'; }

// Whether each zone is where the file has it, none added or removed.
bool ZonesInPlace(const std::vector<std::optional<std::size_t>>& source)
{
    for (std::size_t z = 0; z < source.size(); ++z)
        if (source[z] != z)
            return false;
    return true;
}

// The text without its blank lines at the end, ending in one newline.
std::string Trimmed(std::string text)
{
    while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") == 0)
        text.pop_back();
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    return text;
}

class TEditor {
public:
    TEditor(std::string_view original, const toml::table& root, const TLineFileReading& before, const TLine& line,
            const std::optional<TQuantity>& target)
        : text_(original)
        , places_(original)
        , root_(root)
        , oldLine_(*before.Line)
        , oldTarget_(before.Target)
        , line_(line)
        , target_(target)
    {}

    std::string Edit();

private:
    // A block for each table the file has, a [[zone]] or [[layer]] each.
    void CollectBlocks();
    void AddBlock(const toml::node& node, TLineTable kind, std::size_t zone);
    void EditTable(TBlock& block, std::size_t newZone);
    std::string BlockText(const TBlock& block) const;
    // Past "   # unit" after a value that ends at end, else end.
    std::size_t UnitCommentEnd(std::size_t end, const std::string& unit) const;
    std::vector<std::optional<std::size_t>> MatchZones() const;
    std::string FreshKeys(TLineTable table) const;
    // The zones added, removed or moved, a blank line between each two and
    // after the last what followed the file's last zone.
    std::string MovedZones(const std::vector<std::optional<std::size_t>>& source,
                           const std::vector<const TBlock*>& zoneBlocks) const;

    std::string_view text_;
    TTextPlaces places_;
    const toml::table& root_;
    const TLine& oldLine_;
    const std::optional<TQuantity>& oldTarget_;
    const TLine& line_;
    const std::optional<TQuantity>& target_;
    std::vector<TBlock> blocks_;
};

void TEditor::AddBlock(const toml::node& node, TLineTable kind, std::size_t zone)
{
    const toml::table* table = node.as_table();
    if (!table || table->is_inline())
        throw TLayoutProblem{"its " + std::string(SectionOf(kind).Header) + " is written inline"};
    TBlock block;
    block.HeaderLine = table->source().begin.line;
    block.Table = table;
    block.Kind = kind;
    block.Zone = zone;
    blocks_.push_back(std::move(block));
}

void TEditor::EditTable(TBlock& block, std::size_t newZone)
{
    const toml::table& table = *block.Table;
    std::size_t insertAt = places_.NextLineStart(places_.Offset(table.source().begin));
    std::map<std::string, const toml::key*> keys;
    for (auto&& [key, node] : table) {
        keys[std::string(key.str())] = &key;
        insertAt = std::max(insertAt, places_.NextLineStart(places_.Offset(node.source().end)));
    }
    // A layer's keys, then its material's, as the writer gives them.
    std::vector<std::pair<const TLineKey*, bool>> rows;
    for (const TLineKey& key : LineKeysOf(block.Kind))
        rows.emplace_back(&key, false);
    if (block.Kind == TLineTable::Layer)
        for (const TLineKey& key : LineKeysOf(TLineTable::Material))
            rows.emplace_back(&key, true);
    std::string inserted;
    for (const auto& [row, ofMaterial] : rows) {
        const TLineKey& key = *row;
        const std::size_t oldIndex = ofMaterial ? MaterialOfLayer(block.Zone) : block.Zone;
        const std::size_t newIndex = ofMaterial ? MaterialOfLayer(newZone) : newZone;
        const std::optional<TEntry> before = EntryOf(oldLine_, oldTarget_, key, oldIndex);
        const std::optional<TEntry> after = EntryOf(line_, target_, key, newIndex);
        const toml::node* node = table.get(key.Name);
        if (!node) {
            if (after && after->Needed && (!before || !before->Needed || before->Value != after->Value))
                inserted += EntryLine(key, *after) + "\n";
            continue;
        }
        if (!after) {
            const std::size_t begin = places_.LineStart(keys.at(key.Name)->source().begin.line);
            block.Changes.push_back({begin, places_.NextLineStart(places_.Offset(node->source().end)), {}});
            continue;
        }
        if (before && before->Value == after->Value)
            continue;
        std::string value = after->Value;
        // A value the file gave with its unit keeps its unit beside it.
        if (node->is_string() && Bare(value) && !after->Comment.empty())
            value = "\"" + value + " " + after->Comment + "\"";
        const std::size_t begin = places_.Offset(node->source().begin);
        std::size_t end = places_.Offset(node->source().end);
        // A bare number's unit in a comment goes with the number it named.
        if (!node->is_string() && !Bare(value) && before && !before->Comment.empty())
            end = UnitCommentEnd(end, before->Comment);
        block.Changes.push_back({begin, end, std::move(value)});
    }
    if (!inserted.empty()) {
        if (insertAt == text_.size() && !text_.empty() && text_.back() != '\n')
            inserted.insert(0, "\n");
        block.Changes.push_back({insertAt, insertAt, std::move(inserted)});
    }
}

std::size_t TEditor::UnitCommentEnd(std::size_t end, const std::string& unit) const
{
    const std::size_t lineEnd = std::min(text_.find('\n', end), text_.size());
    std::string_view rest = text_.substr(end, lineEnd - end);
    const std::size_t hash = rest.find_first_not_of(" \t");
    if (hash == std::string_view::npos || rest[hash] != '#')
        return end;
    rest.remove_prefix(hash + 1);
    const std::size_t first = rest.find_first_not_of(" \t");
    const std::size_t last = rest.find_last_not_of(" \t\r");
    if (first == std::string_view::npos || rest.substr(first, last + 1 - first) != unit)
        return end;
    return text_[lineEnd - 1] == '\r' ? lineEnd - 1 : lineEnd;
}

std::string TEditor::BlockText(const TBlock& block) const
{
    std::vector<TChange> changes = block.Changes;
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TChange& a, const TChange& b) { return a.Begin < b.Begin; });
    std::string text;
    std::size_t at = block.Begin;
    for (const TChange& change : changes) {
        text.append(text_.substr(at, change.Begin - at));
        text += change.Text;
        at = change.End;
    }
    text.append(text_.substr(at, block.End - at));
    return text;
}

// The file's zone each zone of the line was: by its name, else a zone
// renamed in its place; none for a zone added.
std::vector<std::optional<std::size_t>> TEditor::MatchZones() const
{
    std::vector<std::optional<std::size_t>> source(line_.Zones.size());
    std::vector<bool> used(oldLine_.Zones.size(), false);
    for (std::size_t z = 0; z < line_.Zones.size(); ++z)
        for (std::size_t old = 0; old < oldLine_.Zones.size(); ++old)
            if (!used[old] && oldLine_.Zones[old].Name == line_.Zones[z].Name) {
                source[z] = old;
                used[old] = true;
                break;
            }
    for (std::size_t z = 0; z < line_.Zones.size(); ++z)
        if (!source[z] && z < used.size() && !used[z]) {
            source[z] = z;
            used[z] = true;
        }
    return source;
}

// The keys a table the file does not have needs, under its header; empty
// when it needs none.
std::string TEditor::FreshKeys(TLineTable table) const
{
    std::string keys;
    for (const TLineKey& key : LineKeysOf(table)) {
        const std::optional<TEntry> before = EntryOf(oldLine_, oldTarget_, key, 0);
        const std::optional<TEntry> after = EntryOf(line_, target_, key, 0);
        if (after && after->Needed && (!before || !before->Needed || before->Value != after->Value))
            keys += EntryLine(key, *after) + "\n";
    }
    return keys.empty() ? keys : std::string(SectionOf(table).Header) + "\n" + keys;
}

std::string TEditor::MovedZones(const std::vector<std::optional<std::size_t>>& source,
                                const std::vector<const TBlock*>& zoneBlocks) const
{
    std::string text;
    for (std::size_t z = 0; z < source.size(); ++z)
        text += (z == 0 ? "" : "\n") + Trimmed(source[z] ? BlockText(*zoneBlocks[*source[z]])
                                                         : FreshTable(line_, target_, TLineTable::Zone, z));
    const TBlock* last = nullptr;
    for (const TBlock* block : zoneBlocks)
        if (!last || block->Begin > last->Begin)
            last = block;
    const std::string lastText = BlockText(*last);
    const std::size_t end = lastText.find_last_not_of('\n');
    return text + (end == std::string::npos ? std::string() : lastText.substr(std::min(end + 2, lastText.size())));
}

// Appends a piece on a line of its own, a fresh table after a blank line.
void Append(std::string& text, const std::string& piece, bool fresh)
{
    if (piece.empty())
        return;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    if (fresh && text.size() >= 2 && text.compare(text.size() - 2, 2, "\n\n") != 0)
        text += '\n';
    text += piece;
}

void TEditor::CollectBlocks()
{
    for (const TSection& section : Sections()) {
        const toml::node* node = root_.get(section.Name);
        if (!node)
            continue;
        if (section.Table == TLineTable::Layer) {
            // Layers are edited where they stand; a section rebuilt is written afresh.
            const toml::array* layers = node->as_array();
            if (!layers || layers->size() != line_.Layers.size())
                throw TLayoutProblem{"its layers are added, removed or written inline"};
            for (std::size_t k = 0; k < layers->size(); ++k)
                AddBlock(*layers->get(k), TLineTable::Layer, k);
            continue;
        }
        if (section.Table != TLineTable::Zone) {
            AddBlock(*node, section.Table, 0);
            continue;
        }
        const toml::array* zones = node->as_array();
        if (!zones)
            throw TLayoutProblem{"its zones are written inline"};
        for (std::size_t z = 0; z < zones->size(); ++z)
            AddBlock(*zones->get(z), TLineTable::Zone, z);
    }
}

std::string TEditor::Edit()
{
    CollectBlocks();
    std::sort(blocks_.begin(), blocks_.end(),
              [](const TBlock& a, const TBlock& b) { return a.HeaderLine < b.HeaderLine; });
    for (std::size_t b = 0; b < blocks_.size(); ++b) {
        std::size_t line = blocks_[b].HeaderLine;
        const std::size_t above = b == 0 ? 0 : blocks_[b - 1].HeaderLine;
        while (line - 1 > above && places_.CommentLine(line - 1))
            --line;
        blocks_[b].Begin = places_.LineStart(line);
    }
    for (std::size_t b = 0; b < blocks_.size(); ++b)
        blocks_[b].End = b + 1 < blocks_.size() ? blocks_[b + 1].Begin : text_.size();

    const std::vector<std::optional<std::size_t>> source = MatchZones();
    std::vector<const TBlock*> zoneBlocks(oldLine_.Zones.size(), nullptr);
    for (TBlock& block : blocks_) {
        if (block.Kind != TLineTable::Zone) {
            EditTable(block, block.Kind == TLineTable::Layer ? block.Zone : 0);
            continue;
        }
        zoneBlocks[block.Zone] = &block;
        for (std::size_t z = 0; z < source.size(); ++z)
            if (source[z] == block.Zone)
                EditTable(block, z);
    }

    std::string text(text_.substr(0, blocks_.empty() ? text_.size() : blocks_.front().Begin));
    bool zonesWritten = false;
    bool lastFresh = false;
    for (const TBlock& block : blocks_) {
        if (block.Kind != TLineTable::Zone) {
            Append(text, BlockText(block), lastFresh);
            lastFresh = false;
            continue;
        }
        if (zonesWritten)
            continue;
        zonesWritten = true;
        if (ZonesInPlace(source)) {
            for (std::size_t z = 0; z < source.size(); ++z)
                Append(text, BlockText(*zoneBlocks[z]), false);
            continue;
        }
        Append(text, MovedZones(source, zoneBlocks), lastFresh);
        lastFresh = false;
    }
    for (const TSection& section : Sections()) {
        if (root_.get(section.Name))
            continue;
        if (section.Table == TLineTable::Layer && !line_.Layers.empty())
            throw TLayoutProblem{"its section is given layers"};
        if (section.Table == TLineTable::Layer || (section.Table == TLineTable::Material && !line_.Layers.empty()))
            continue;
        Append(text, FreshKeys(section.Table), true);
    }
    return text;
}

TLineFileEdit Fresh(const TLine& line, const std::optional<TQuantity>& target, std::string loss)
{
    return {WriteLineText(line, target), {std::move(loss)}};
}

} // namespace

TLineFileEdit EditLineText(std::string_view original, const TLine& line, const std::optional<TQuantity>& target)
{
    const TLineFileReading before = ReadLineText(original);
    if (!before.Line)
        return Fresh(line, target, "the file as it stands does not read as a line (" + before.Problem.Message + ")");
    std::string text;
    try {
        const toml::table root = toml::parse(original);
        text = TEditor(original, root, before, line, target).Edit();
    } catch (const TLayoutProblem& problem) {
        return Fresh(line, target, "its layout cannot take the changes: " + problem.Reason);
    } catch (const std::exception& error) {
        return Fresh(line, target, std::string("its layout cannot take the changes: ") + error.what());
    }
    // What the edit says must be what a fresh file would say.
    const TLineFileReading after = ReadLineText(text);
    if (!after.Line || WriteLineText(*after.Line, after.Target) != WriteLineText(line, target))
        return Fresh(line, target, "its layout cannot take the changes");
    return {std::move(text), {}};
}
