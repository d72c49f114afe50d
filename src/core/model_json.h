#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "core/bloom.h"
#include "core/bud.h"
#include "core/care.h"
#include "core/growth_event.h"
#include "core/ivy.h"
#include "core/node.h"
#include "core/node_list.h"
#include "core/rosette.h"

// The stored JSON forms of the records inside a growth model. Each `read` fills its record from a
// JSON value at `path` and throws `DecodingError` on a missing key or a wrong type.
namespace verdany {

nlohmann::json toJson(const Bud& bud);
nlohmann::json toJson(const Node& node);
nlohmann::json toJson(const GrowthEvent& event);
nlohmann::json toJson(const Care& care);
nlohmann::json toJson(const BloomState& bloom);
nlohmann::json toJson(const FallenFlower& flower);
nlohmann::json toJson(const IvyNode& ivy);
nlohmann::json toJson(const Ivy& ivy);
nlohmann::json toJson(const YuccaLeaf& leaf);
nlohmann::json toJson(const YuccaRing& ring);

void read(const nlohmann::json& j, const std::string& path, Bud& out);
void read(const nlohmann::json& j, const std::string& path, Node& out);
void read(const nlohmann::json& j, const std::string& path, NodeList& out);
void read(const nlohmann::json& j, const std::string& path, GrowthEvent& out);
void read(const nlohmann::json& j, const std::string& path, Care& out);
void read(const nlohmann::json& j, const std::string& path, BloomState& out);
void read(const nlohmann::json& j, const std::string& path, FallenFlower& out);
void read(const nlohmann::json& j, const std::string& path, IvyNode& out);
void read(const nlohmann::json& j, const std::string& path, Ivy& out);
void read(const nlohmann::json& j, const std::string& path, YuccaLeaf& out);
void read(const nlohmann::json& j, const std::string& path, YuccaRing& out);

}  // namespace verdany
