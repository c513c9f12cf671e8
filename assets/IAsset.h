// Base of every asset the AssetManager hands out: the path it was requested under and the
// load and unload operations of its kind. No dependencies.
#pragma once

#include <string>
#include <utility>

namespace BK::Asset {

class IAsset {
public:
    explicit IAsset(std::string path) : path(std::move(path)) {}
    virtual ~IAsset() = default;
    IAsset(const IAsset&) = delete;
    IAsset& operator=(const IAsset&) = delete;

    // True on success.
    virtual bool Load() = 0;
    virtual void Unload() = 0;

    std::string path;  // as requested, relative to the working directory
};

}  // namespace BK::Asset
