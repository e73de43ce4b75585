#pragma once

namespace morwick {

// A file the editor shows as a preview instead of as text.
class AssetFile {
public:
    // The kind of preview; a preview document keeps it in Document::assetKind().
    enum class Kind { image, video, audio, pdf };
};

} // namespace morwick
