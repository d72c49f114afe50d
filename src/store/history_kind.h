#pragma once

#include <optional>
#include <string>

namespace verdany {

// The kind of a history record; its raw value is stored and names the record's file.
enum class HistoryKind { start, cycle, beforeCut, afterCut, saved };

const char* toString(HistoryKind kind);
std::optional<HistoryKind> historyKindFromString(const std::string& raw);

// The tool that made a cut.
enum class CutTool { shears, axe, gardener };

const char* toString(CutTool tool);
std::optional<CutTool> cutToolFromString(const std::string& raw);

}  // namespace verdany
