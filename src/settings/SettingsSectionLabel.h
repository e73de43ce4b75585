#pragma once

#include "settings/SettingsLabel.h"

namespace morwick {

// The caption over a section of a settings pane; the stack of a pane keeps
// its next view closer to it than to other views.
class SettingsSectionLabel final : public SettingsLabel {
    Q_OBJECT
public:
    using SettingsLabel::SettingsLabel;
};

} // namespace morwick
