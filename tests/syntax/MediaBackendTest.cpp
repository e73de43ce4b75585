/*
 * Checks which GStreamer elements a player is told it lacks, and the sentence that reports them.
 * Each row of the first table describes a made-up registry as a list of names, which the test
 * turns into a set and hands over as a lookup function, so the plugins installed on the machine
 * running the tests don't matter. The second table feeds lists of missing names straight to the
 * message.
 */
#include "syntax/MediaBackend.h"

#include <gtest/gtest.h>

#include <QSet>

namespace morwick {
namespace {

// GStreamer's core elements, then what its base and good plugins add.
const QStringList CoreButPassThrough{QStringLiteral("queue"), QStringLiteral("input-selector"),
                                     QStringLiteral("fakesink"), QStringLiteral("filesrc")};
// identity is added apart from the rest so that a row can leave out just this element: sound then
// lacks nothing, video lacks identity.
const QStringList Core = CoreButPassThrough + QStringList{QStringLiteral("identity")};
// The order counts: the message rows take the first three names from here, and all five give three
// names and "2 more".
const QStringList Base{QStringLiteral("uridecodebin"), QStringLiteral("audioconvert"), QStringLiteral("audioresample"),
                       QStringLiteral("volume"), QStringLiteral("videoconvert")};
const QStringList Good{QStringLiteral("autoaudiosink")};

struct BackendRow {
    const char* name;
    bool hasPicture;
    QStringList present;
    QStringList missing;
};

class MediaBackendRule : public ::testing::TestWithParam<BackendRow> {};

TEST_P(MediaBackendRule, MissingElementsAreThoseThePlayerNeedsAndTheSystemLacks)
{
    const BackendRow& row = GetParam();
    const QSet<QString> present(row.present.begin(), row.present.end());
    // The result is compared as a list, so its order is checked too: with core alone,
    // autoaudiosink comes before videoconvert. That row is for sound, and still expects
    // videoconvert.
    const QStringList missing = MediaBackend::missingElements(
        row.hasPicture, [&](const QString& element) { return present.contains(element); });
    EXPECT_EQ(missing, row.missing) << missing.join(u' ').toStdString();
}

// The last row takes its expectation from neededElements, so it holds however that list grows.
INSTANTIATE_TEST_SUITE_P(
    Rows, MediaBackendRule,
    ::testing::Values(
        BackendRow{"sound_with_all_three_plays", false, Core + Base + Good, {}},
        BackendRow{"video_with_all_three_plays", true, Core + Base + Good, {}},
        // The machine that crashed.
        BackendRow{"core_elements_alone_lack_the_plugins", false, Core,
                   {QStringLiteral("uridecodebin"), QStringLiteral("audioconvert"), QStringLiteral("audioresample"),
                    QStringLiteral("volume"), QStringLiteral("autoaudiosink"), QStringLiteral("videoconvert")}},
        BackendRow{"base_without_good_has_no_audio_sink", false, Core + Base, {QStringLiteral("autoaudiosink")}},
        BackendRow{"sound_needs_no_pass_through", false, CoreButPassThrough + Base + Good, {}},
        BackendRow{"video_needs_the_pass_through", true, CoreButPassThrough + Base + Good,
                   {QStringLiteral("identity")}},
        BackendRow{"an_empty_registry_lacks_all", true, {}, MediaBackend::neededElements(true)}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReasonRow {
    const char* name;
    QStringList missing;
    const char* names;
};

class MediaBackendReason : public ::testing::TestWithParam<ReasonRow> {};

TEST_P(MediaBackendReason, NamesTheFirstMissingElementsAndCountsTheRest)
{
    const ReasonRow& row = GetParam();
    EXPECT_EQ(MediaBackend::reason(row.missing),
              QStringLiteral("Sound and video need GStreamer’s base and good plugins; missing: %1.")
                  .arg(QString::fromUtf8(row.names)));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MediaBackendReason,
    ::testing::Values(ReasonRow{"one", {QStringLiteral("autoaudiosink")}, "autoaudiosink"},
                      ReasonRow{"three", Base.mid(0, 3), "uridecodebin, audioconvert, audioresample"},
                      ReasonRow{"more_are_counted", Base, "uridecodebin, audioconvert, audioresample and 2 more"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace morwick
