/*
 * Translates history kinds and cut tools to their stored words and back, through one table for
 * each enum that serves both directions.
 */
#include "store/history_kind.h"

namespace verdany {

namespace {

struct KindName {
    HistoryKind kind;
    const char* raw;
};
// These words are part of the file names on disk: changing one makes `HistoryFile::parse` pass
// over the files that carry it. A new kind needs a row here, since without one `toString` gives ""
// and a name like "000007-.json.z", which `parse` refuses.
constexpr KindName kKinds[] = {{HistoryKind::start, "inizio"},
                               {HistoryKind::cycle, "ciclo"},
                               {HistoryKind::beforeCut, "prima"},
                               {HistoryKind::afterCut, "dopo"},
                               {HistoryKind::saved, "salvato"}};

struct ToolName {
    CutTool tool;
    const char* raw;
};
constexpr ToolName kTools[] = {
    {CutTool::shears, "forbici"}, {CutTool::axe, "accetta"}, {CutTool::gardener, "giardiniere"}};

}  // namespace

const char* toString(HistoryKind kind) {
    for (const KindName& k : kKinds)
        if (k.kind == kind) return k.raw;
    return "";
}

std::optional<HistoryKind> historyKindFromString(const std::string& raw) {
    for (const KindName& k : kKinds)
        if (raw == k.raw) return k.kind;
    return std::nullopt;
}

const char* toString(CutTool tool) {
    for (const ToolName& t : kTools)
        if (t.tool == tool) return t.raw;
    return "";
}

std::optional<CutTool> cutToolFromString(const std::string& raw) {
    for (const ToolName& t : kTools)
        if (raw == t.raw) return t.tool;
    return std::nullopt;
}

}  // namespace verdany
