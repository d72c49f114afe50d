#pragma once

#include <filesystem>
#include <functional>

namespace verdany {

// The places a program may find its read-only resources (textures, music, localization tables).
struct ResourcePlaces {
    // The running program, as the kernel names it.
    std::filesystem::path program;
    // The installed resource folder relative to the installed program's folder ("../share/verdany"), so
    // that an installation moved to another prefix still finds its own resources.
    std::filesystem::path installed;
    // The build tree's resource folder, which the build lays out as an installation does.
    std::filesystem::path built;
};

// Where the resources were found, and whether that is an installation (rather than a build tree).
struct ResourceFolder {
    std::filesystem::path path;
    bool installed = false;
};

// The installed folder beside `places.program` when `holdsResources` says it is one, else the build tree's
// folder when it is one, else an empty path. An installed program never reads a build tree that happens
// to remain on the machine unless its own folder is gone.
ResourceFolder chooseResourceFolder(const ResourcePlaces& places,
                                    const std::function<bool(const std::filesystem::path&)>& holdsResources);

// Whether `folder` holds the application's resources: its localization tables are there.
bool holdsResources(const std::filesystem::path& folder);

// This program's places, from the build's configuration.
ResourcePlaces resourcePlaces();

// This program's resources; an empty path when none were found.
ResourceFolder resourceFolder();

}  // namespace verdany
