#include "lib.qtx/source/actions/ribbon/themed_icons.h"

#include "lib.qtx/source/actions/ribbon/ribbon_hooks.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>

#include <memory>

// Outside any namespace, as the resource initializer must be named.
static void InitArtwork()
{
    // The resource sits in a static library: naming its initializer keeps
    // the linker from dropping it.
    Q_INIT_RESOURCE(ribbon_artwork);
}

namespace {

// The placeholder colour of images drawn in their own colours.
const QColor kPlaceholder(216, 166, 230);
const QColor kCorrection(1, 200, 250);

// Every key in building order.
const char* const kKeys[] = {
    "halvorn", "Korvane", "flag_germany", "flag_england", "flag_france", "flag_china", "flag_italy", "flag_japan",
    "flag_spain", "TitleEdgeMarkers", "TitleEndMarker", "TitleEndMarkerLocked", "TitleFrontierMarker",
    "TitleFrontierMarkerLocked", "TitleStartMarker", "TitleStartMarkerLocked", "TitleIndexMarker",
    "TitleIndexMarkerLocked", "CorrectionEdgeMarkers", "CorrectionEndMarker", "CorrectionEndMarkerLocked",
    "CorrectionStartMarker", "CorrectionStartMarkerLocked", "marker_edge_next_correction",
    "marker_edge_prev_correction", "ErrorEdgeMarkers", "ErrorEndMarker", "ErrorEndMarkerLocked", "ErrorStartMarker",
    "ErrorStartMarkerLocked", "marker_edge_next_error", "marker_edge_prev_error", "LoopEdgeMarkers", "LoopEndMarker",
    "LoopEndMarkerLocked", "LoopStartMarker", "LoopStartMarkerLocked", "MuteEdgeMarkers", "MuteEndMarker",
    "MuteEndMarkerLocked", "MuteStartMarker", "MuteStartMarkerLocked", "PlaybackStarterMarker",
    "PlaybackStarterMarkerLocked", "GenericMarker", "GenericMarkerLocked", "RegionEdgeMarkers", "RegionEndMarker",
    "RegionEndMarkerLocked", "RegionStartMarker", "RegionStartMarkerLocked", "TemporaryMarker",
    "TemporaryMarkerLocked", "EditMarkStart", "EditMarkEnd", "EditMarkFrontier", "EditMarkIndex", "speaker_ribbon",
    "speaker_itemviewheader", "speaker_file_tab_light", "speaker_file_tab_light2", "speaker_file_tab_dark",
    "render_ribbon", "render_ribbon_tab", "refresh_ribbon", "snapshot_ribbon", "snapshot_red", "copy_ribbon",
    "cut_ribbon", "paste_ribbon", "delete_ribbon", "erase_ribbon", "play_ribbon", "play_all_ribbon",
    "play_range_clip", "play_pre_roll_clip", "pause_ribbon", "stop_ribbon", "back_error", "back_correction",
    "back_ribbon", "beginning_ribbon", "end_ribbon", "next_error", "next_correction", "next_ribbon",
    "record_red_dark", "record_red_highlight", "locked_ribbon", "locked_itemviewheader",
    "locked_horizontal_itemviewheader", "settings_ribbon", "preset_ribbon", "arrow_nav_right_ribbon",
    "arrow_nav_left_ribbon", "arrow_nav_down_ribbon", "arrow_nav_up_ribbon", "arrow_dir_right_ribbon",
    "arrow_dir_left_ribbon", "arrow_dir_down_ribbon", "arrow_dir_up_ribbon", "arrow_nav_right_red",
    "arrow_act_left_blue", "arrow_act_right_blue", "arrow_act_down_ribbon", "arrow_act_up_ribbon", "reset_ribbon",
    "check_red", "check_ribbon", "minus_ribbon", "minus_blue_dark", "plus_ribbon", "plus_blue_dark", "power_red",
    "power_green", "new_ribbon", "duplicate_ribbon", "error_correction_ribbon", "master_section_ribbon",
    "horizontal_ruler_ribbon", "open_ribbon", "folder_ribbon", "cancel_ribbon", "process_ribbon", "sine_gray",
    "sine_green", "zoom_ribbon", "zoom_in_horizontal_ribbon", "zoom_out_horizontal_ribbon",
    "zoom_in_vertical_ribbon", "zoom_out_vertical_ribbon", "resample_ms", "master_section_off_red",
    "pen_itemviewheader", "pen_ribbon", "watch_folder_ribbon", "watch_folder_task", "hourglass_ribbon",
    "window_itemviewheader", "drovik_ribbon", "pelvarn_ribbon", "sequencer_edit_ribbon", "number_round_checked_1",
    "number_round_checked_2", "number_round_checked_3", "number_round_checked_4", "number_round_checked_5",
    "number_round_checked_6", "number_round_checked_7", "number_round_checked_8", "number_round_checked_9",
    "number_round_checked_any", "number_round_ms_1", "number_round_ms_2", "number_round_ms_3", "number_round_ms_4",
    "number_round_ms_5", "number_round_ms_6", "number_round_ms_7", "number_round_ms_8", "number_round_ms_9",
    "number_round_ms_any", "burn_cd_ribbon", "cd_emphasis_itemviewheader", "save_ribbon", "basic_audio_cd_ribbon",
    "batch_processor_ribbon", "dvd_audio_ribbon", "montage_ribbon", "script_ribbon", "wave_ribbon",
    "envelope_stereo_menu", "envelope_stereo_ribbon", "envelope_mono_menu", "colors_menu", "led_red", "led_red_dark",
    "led_green", "led_green_mid", "led_green_dark", "led_empty_green", "led_blue", "led_yellow", "led_orange",
    "rss_ribbon", "podcast_host_service_ribbon",
};

struct TMarkerGroup
{
    const char* prefix;
    const char* colorName;  // null: the fixed colour
    QColor fixed;
    int factor;
};

// Longest prefixes first: "TitleIndex" before "Title".
const TMarkerGroup kMarkerGroups[] = {
    {"TitleIndex", "Title Index Marker", {}, 210}, {"Title", "Title Marker", {}, 160},
    {"Correction", nullptr, kCorrection, 160},     {"Error", "Error Marker", {}, 160},
    {"Loop", "Loop  Marker", {}, 160},             {"Mute", "Exclusion Marker", {}, 160},
    {"PlaybackStarter", "Playback Marker", {}, 160}, {"Region", "Region Marker", {}, 210},
    {"Generic", "Generic Marker", {}, 210},        {"Temporary", nullptr, QColor(179, 240, 255), 160},
    {"EditMark", nullptr, QColor(208, 208, 208), 160},
};

struct TSuffixImage
{
    const char* suffix;
    const char* image;
};

const TSuffixImage kMarkerImages[] = {
    {"EdgeMarkers", "marker_edge"},         {"EndMarkerLocked", "marker_end_locked"},
    {"EndMarker", "marker_end"},            {"FrontierMarkerLocked", "marker_frontier_locked"},
    {"FrontierMarker", "marker_frontier"},  {"StartMarkerLocked", "marker_start_locked"},
    {"StartMarker", "marker_start"},        {"IndexMarkerLocked", "marker_index_locked"},
    {"IndexMarker", "marker_index"},        {"MarkerLocked", "marker_start_locked"},
    {"Start", "marker_start"},              {"End", "marker_end"},
    {"Frontier", "marker_frontier"},        {"Index", "marker_index"},
};

struct TFixedRow
{
    const char* key;
    const char* image;
    QColor color;
};

const TFixedRow kFixedRows[] = {
    {"speaker_file_tab_light", "speaker", QColor(0, 248, 0)},
    {"speaker_file_tab_light2", "speaker", QColor(0, 247, 0)},
    {"speaker_file_tab_dark", "speaker", QColor(0, 180, 0)},
    {"render_ribbon_tab", "render", QColor(214, 220, 223)},
    {"watch_folder_task", "watch_folder", QColor(214, 220, 223)},
    {"snapshot_red", "snapshot", QColor(220, 60, 60)},
    {"play_range_clip", "play_range", QColor(212, 158, 103)},
    {"play_pre_roll_clip", "play_pre_roll", QColor(212, 158, 103)},
    {"record_red_dark", "record", QColor(171, 33, 0)},
    {"record_red_highlight", "record", QColor(239, 43, 0)},
    {"arrow_nav_right_red", "arrow_nav_right", QColor(208, 0, 0)},
    {"check_red", "check", QColor(208, 0, 0)},
    {"power_red", "power", QColor(208, 0, 0)},
    {"master_section_off_red", "master_section_off", QColor(208, 0, 0)},
    {"minus_blue_dark", "minus", QColor(19, 58, 110)},
    {"plus_blue_dark", "plus", QColor(19, 58, 110)},
    {"power_green", "power", QColor(0, 162, 24)},
    {"sine_gray", "sine", QColor(92, 92, 92)},
    {"sine_green", "sine", QColor(127, 225, 134)},
    {"resample_ms", "resample", QColor(31, 31, 31)},
};

struct TLedRow
{
    const char* key;
    const char* image;
    QColor color;
    int darker;  // 0: as it is
};

const TLedRow kLedRows[] = {
    {"led_red", "led", QColor(200, 0, 0), 0},          {"led_red_dark", "led", QColor(200, 0, 0), 200},
    {"led_green", "led", QColor(72, 255, 118), 130},   {"led_green_mid", "led", QColor(0, 255, 0), 170},
    {"led_green_dark", "led", QColor(0, 255, 0), 400}, {"led_empty_green", "led_empty", QColor(72, 255, 118), 110},
    {"led_blue", "led", QColor(0, 0, 255), 0},         {"led_yellow", "led", QColor(255, 255, 0), 130},
    {"led_orange", "led", QColor(251, 186, 21), 130},
};

const char* const kTwoToneRibbon[] = {"copy_ribbon",    "pen_ribbon",    "basic_audio_cd_ribbon",
                                      "batch_processor_ribbon", "dvd_audio_ribbon", "montage_ribbon",
                                      "script_ribbon",  "wave_ribbon"};

QColor Scheme(const char* category, const char* name)
{
    return RibbonNamedColor(QString::fromLatin1(category), QString::fromLatin1(name));
}

TThemedIconRecipe Single(const QString& image, const QColor& color, int kind)
{
    TThemedIconRecipe recipe;
    recipe.image = image;
    recipe.color = color;
    recipe.kind = kind;
    recipe.value = 50;
    return recipe;
}

TThemedIconRecipe TwoTone(const QString& image, const QColor& light, const QColor& dark, int value)
{
    TThemedIconRecipe recipe;
    recipe.image = image;
    recipe.color = light;
    recipe.dark = dark;
    recipe.kind = TThemedIconRecipe::TwoTone;
    recipe.value = value;
    return recipe;
}

QString WithoutSuffix(const QString& key, QStringView suffix)
{
    return key.endsWith(suffix) ? key.left(key.size() - suffix.size()) : key;
}

TThemedIconRecipe RecipeFor(const QString& key)
{
    if (key == u"halvorn" || key == u"Korvane" || key.startsWith(u"flag_"))
        return Single(key, kPlaceholder, TThemedIconRecipe::OwnColors);
    for (const TFixedRow& row : kFixedRows) {
        if (key == QLatin1String(row.key))
            return Single(QString::fromLatin1(row.image), row.color, TThemedIconRecipe::Tint);
    }
    for (const TLedRow& row : kLedRows) {
        if (key == QLatin1String(row.key))
            return Single(QString::fromLatin1(row.image), row.darker != 0 ? row.color.darker(row.darker) : row.color,
                          TThemedIconRecipe::LedTint);
    }
    const QColor errorColor = Scheme("Markers", "Error Marker");
    if (key.startsWith(u"marker_edge_")) {
        const QColor marker = key.endsWith(u"_correction") ? kCorrection : errorColor;
        const QString image = key.contains(u"_next_") ? QStringLiteral("marker_edge_next")
                                                      : QStringLiteral("marker_edge_prev");
        return TwoTone(image, Scheme("Icon Colors", "Ribbon Icon Dark Part"), marker, 100);
    }
    if (key == u"back_error" || key == u"next_error")
        return Single(key.section(u'_', 0, 0), errorColor, TThemedIconRecipe::Tint);
    if (key == u"back_correction" || key == u"next_correction")
        return Single(key.section(u'_', 0, 0), kCorrection, TThemedIconRecipe::Tint);
    if (key == u"arrow_act_left_blue" || key == u"arrow_act_right_blue")
        return Single(WithoutSuffix(key, u"_blue"), Scheme("Text Color", "Blue"), TThemedIconRecipe::Tint);
    if (key.endsWith(u"_itemviewheader"))
        return Single(WithoutSuffix(key, u"_itemviewheader"), Scheme("Item View", "Header Text"),
                      TThemedIconRecipe::Tint);
    if (key.startsWith(u"number_round_ms_"))
        return Single(QStringLiteral("number_round_") + key.mid(16), Scheme("Item View", "Header Text"),
                      TThemedIconRecipe::Tint);
    if (key.startsWith(u"number_round_checked_"))
        return Single(QStringLiteral("number_round_") + key.mid(21), Scheme("Icon Colors", "Ribbon Icon Light Part"),
                      TThemedIconRecipe::Tint);
    if (key == u"envelope_stereo_menu" || key == u"colors_menu")
        return TwoTone(WithoutSuffix(key, u"_menu"), Scheme("Icon Colors", "Menu Icon Light Part"),
                       Scheme("Icon Colors", "Menu Icon Dark Part"), 50);
    if (key == u"envelope_mono_menu")
        return Single(QStringLiteral("envelope_mono"), Scheme("Icon Colors", "Menu Icon Light Part"),
                      TThemedIconRecipe::Tint);
    for (const char* twoTone : kTwoToneRibbon) {
        if (key == QLatin1String(twoTone))
            return TwoTone(WithoutSuffix(key, u"_ribbon"), Scheme("Icon Colors", "Ribbon Icon Light Part"),
                           Scheme("Icon Colors", "Ribbon Icon Dark Part"), 50);
    }
    for (const TMarkerGroup& group : kMarkerGroups) {
        const QLatin1String prefix(group.prefix);
        if (!key.startsWith(prefix))
            continue;
        const QString rest = key.mid(prefix.size());
        const QColor color = group.colorName != nullptr ? Scheme("Markers", group.colorName) : group.fixed;
        QString image;
        // "GenericMarker", "TemporaryMarkerLocked": the index images.
        if (rest == u"Marker")
            image = QStringLiteral("marker_index");
        else if (rest == u"MarkerLocked")
            image = QString::fromLatin1(group.prefix) == u"PlaybackStarter" ? QStringLiteral("marker_start_locked")
                                                                            : QStringLiteral("marker_index_locked");
        if (QString::fromLatin1(group.prefix) == u"PlaybackStarter" && rest == u"Marker")
            image = QStringLiteral("marker_start");
        for (const TSuffixImage& suffix : kMarkerImages) {
            if (!image.isEmpty())
                break;
            if (rest == QLatin1String(suffix.suffix))
                image = QString::fromLatin1(suffix.image);
        }
        return TwoTone(image, color, color.darker(group.factor), 50);
    }
    // The remaining "_ribbon" keys: the image named by the key less "_ribbon".
    QString image = WithoutSuffix(key, u"_ribbon");
    if (image == u"settings")
        image = QStringLiteral("options");
    else if (image == u"preset")
        image = QStringLiteral("cabinet");
    else if (image == u"rss")
        image = QStringLiteral("rss_black");
    return Single(image, Scheme("Icon Colors", "Ribbon Icon Light Part"), TThemedIconRecipe::Tint);
}

struct TThemedIconState
{
    std::unique_ptr<QHash<QString, TThemedIconRecipe>> table;
    int scheme = -1;
    TThemedIconRenderer renderer;
    QString folder = QStringLiteral(":/ribbon/icons");
};

TThemedIconState& State()
{
    static TThemedIconState state = [] {
        InitArtwork();
        return TThemedIconState();
    }();
    return state;
}

QImage LoadImage(const QString& imageName)
{
    const QString folder = State().folder;
    const QString name = imageName.section(u' ', 0, 0);
    const QString size = imageName.section(u' ', 1, 1);
    QStringList candidates;
    if (!size.isEmpty())
        candidates << name + u'_' + size + QStringLiteral(".png");
    candidates << name + QStringLiteral(".png") << name + QStringLiteral(".svg");
    for (const QString& candidate : std::as_const(candidates)) {
        const QString path = folder + u'/' + candidate;
        if (!QFileInfo::exists(path))
            continue;
        const int side = size.toInt();
        if (candidate.endsWith(u".svg")) {
            const QIcon icon(path);
            const int pixels = side > 0 ? side : 32;
            return icon.pixmap(QSize(pixels, pixels)).toImage();
        }
        return QImage(path);
    }
    return {};
}

} // namespace

TNamedIconKey::TNamedIconKey(const QString& text)
{
    const int blank = int(text.lastIndexOf(u' '));
    bool isNumber = false;
    const int parsed = blank >= 0 ? text.mid(blank + 1).toInt(&isNumber) : 0;
    if (blank >= 0 && isNumber) {
        name = text.left(blank);
        size = parsed;
    } else {
        name = text;
    }
}

QStringList ThemedIconNames()
{
    QStringList names;
    for (const char* key : kKeys)
        names.append(QString::fromLatin1(key));
    return names;
}

void BuildThemedIconTable()
{
    State().scheme = RibbonColorScheme();
    auto table = std::make_unique<QHash<QString, TThemedIconRecipe>>();
    table->reserve(int(std::size(kKeys)));
    for (const char* key : kKeys) {
        const QString name = QString::fromLatin1(key);
        table->insert(name, RecipeFor(name));
    }
    State().table = std::move(table);
}

const QHash<QString, TThemedIconRecipe>* ThemedIconTable()
{
    return State().table.get();
}

int ThemedIconTableScheme()
{
    return State().scheme;
}

void SetThemedIconRenderer(TThemedIconRenderer renderer)
{
    State().renderer = std::move(renderer);
}

void SetThemedIconImageFolder(const QString& folder)
{
    State().folder = folder;
}

QIcon GetThemedIcon(const QString& nameAndSize)
{
    if (State().table == nullptr || State().scheme != RibbonColorScheme())
        BuildThemedIconTable();
    const TNamedIconKey key(nameAndSize);
    const auto found = State().table->constFind(key.name);
    if (found == State().table->constEnd())
        return {};
    QString image = found->image;
    if (key.size > 0)
        image += u' ' + QString::number(key.size);
    return State().renderer ? State().renderer(*found, image) : RenderThemedIcon(*found, image);
}

QIcon RenderThemedIcon(const TThemedIconRecipe& recipe, const QString& imageName)
{
    QImage image = LoadImage(imageName);
    if (image.isNull())
        return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    if (recipe.kind != TThemedIconRecipe::OwnColors) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(line[x]);
                if (alpha == 0)
                    continue;
                QColor color = recipe.color;
                if (recipe.kind == TThemedIconRecipe::TwoTone) {
                    // The image's light parts take the light colour, its dark
                    // parts the dark one.
                    const double lightness = qGray(line[x]) / 255.0;
                    color = QColor::fromRgbF(
                        float(recipe.dark.redF() + (recipe.color.redF() - recipe.dark.redF()) * lightness),
                        float(recipe.dark.greenF() + (recipe.color.greenF() - recipe.dark.greenF()) * lightness),
                        float(recipe.dark.blueF() + (recipe.color.blueF() - recipe.dark.blueF()) * lightness));
                }
                line[x] = qRgba(color.red(), color.green(), color.blue(), alpha);
            }
        }
    }
    return QIcon(QPixmap::fromImage(image));
}
