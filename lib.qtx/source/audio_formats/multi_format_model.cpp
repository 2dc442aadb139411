#include "lib.qtx/source/audio_formats/multi_format_model.h"

#include "lib.qtx/source/dialogs/preset.h"
#include "foundation/logging/log_categories.h"

#include <QtCore/QCoreApplication>

#include <atomic>

namespace {

QColor g_factoryColor(0x1F, 0x5F, 0xA8);

QString Tr(const char* text)
{
    return QCoreApplication::translate("QFile", text);
}

QString HeaderText(int section)
{
    switch (section) {
    case 0: return Tr("Preset");
    case 1: return Tr("Subfolder");
    case 2: return Tr("Suffix");
    default: return {};
    }
}

QString HeaderHelp(int section)
{
    switch (section) {
    case 0:
        return Tr("Preset name of audio file format");
    case 1:
        return Tr("In the Subfolder column, you can specify a subfolder for rendering the audio file (optional).");
    case 2:
        return Tr("In the Suffix column, you can specify a suffix that is added to the file name (optional). This "
                  "avoids name conflicts in the output folder.");
    default:
        return {};
    }
}

bool IsFactoryPath(const QString& path)
{
    return path.startsWith(kFactoryToken);
}

// "%factory%/Wav 16 bit.dat" shows as "Wav 16 bit".
QString DisplayName(const QString& path)
{
    QString name = path;
    if (IsFactoryPath(name)) {
        name.remove(0, kFactoryToken.size());
        if (!name.isEmpty() && (name.front() == u'/' || name.front() == u'\\'))
            name.remove(0, 1);
    }
    name.chop(4);
    return name;
}

void NoGoOnce(std::atomic<bool>& warned, const char* function, int number)
{
    if (!warned.exchange(true))
        qCWarning(LogNoGoZone, "%s", MakeFunctionLineText(function, number).constData());
}

} // namespace

TMultiAudioFileFormatModel::TMultiAudioFileFormatModel(const TMultiAudioFileFormatConfig& formats)
    : TTableModel(nullptr)
    , TMultiAudioFileFormatConfig(formats)
{
}

void TMultiAudioFileFormatModel::setFactoryItemColor(const QColor& color)
{
    g_factoryColor = color;
}

int TMultiAudioFileFormatModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : formatCount();
}

int TMultiAudioFileFormatModel::columnCount(const QModelIndex&) const
{
    return 3;
}

Qt::ItemFlags TMultiAudioFileFormatModel::flags(const QModelIndex& index) const
{
    if (index.row() < 0 || index.row() >= formatCount())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled;
}

QVariant TMultiAudioFileFormatModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= formatCount()) {
        static std::atomic<bool> warned{false};
        NoGoOnce(warned, "data", 4759);
        return {};
    }
    const TMultiFormatEntry& entry = formatAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case 0: return DisplayName(entry.presetPath);
        case 1: return entry.subfolder;
        case 2: return entry.suffix;
        default: return {};
        }
    case Qt::ToolTipRole:
    case Qt::WhatsThisRole:
        return headerData(index.column(), Qt::Horizontal, role);
    case Qt::ForegroundRole:
        if (index.column() == 0 && IsFactoryPath(entry.presetPath))
            return g_factoryColor;
        return {};
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return entry.active ? Qt::Checked : Qt::Unchecked;
        return {};
    default:
        return {};
    }
}

bool TMultiAudioFileFormatModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (index.row() < 0 || index.row() >= formatCount()) {
        static std::atomic<bool> warned{false};
        NoGoOnce(warned, "setData", 4889);
        return false;
    }
    if (role == kRemoveRowRole) {
        removeFormat(index.row());
        return true;
    }
    TMultiFormatEntry& entry = editFormat(index.row());
    if (role == Qt::EditRole && index.column() == 0)
        entry.presetPath = value.toString();
    else if (role == Qt::EditRole && index.column() == 1)
        entry.subfolder = CleanSubfolder(value.toString());
    else if (role == Qt::EditRole && index.column() == 2)
        entry.suffix = CleanSuffix(value.toString());
    else if (role == Qt::CheckStateRole && index.column() == 0)
        entry.active = value.toInt() == Qt::Checked;
    else
        return false;
    emit dataChanged(index, index);
    return true;
}

QVariant TMultiAudioFileFormatModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return TTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return HeaderText(section);
    case Qt::ToolTipRole:
    case Qt::WhatsThisRole:
        if (section < 0 || section > 2)
            return {};
        return QStringLiteral("<p><b>%1</b></p><p>%2</p>").arg(HeaderText(section).toHtmlEscaped(),
                                                                HeaderHelp(section).toHtmlEscaped());
    case Qt::TextAlignmentRole:
        if (section >= 0 && section <= 2)
            return int(Qt::AlignCenter);
        return {};
    default:
        return TTableModel::headerData(section, orientation, role);
    }
}

QModelIndex TMultiAudioFileFormatModel::addFormat(const TMultiFormatEntry& entry)
{
    const int row = formatCount();
    beginInsertRows(QModelIndex(), row, row);
    appendFormat(entry);
    endInsertRows();
    emit dataChanged(index(0, 0), index(formatCount() - 1, 2));
    return index(row, 0);
}

QModelIndex TMultiAudioFileFormatModel::removeFormat(int row)
{
    if (row < 0 || row >= formatCount())
        return {};
    beginRemoveRows(QModelIndex(), row, row);
    TMultiAudioFileFormatConfig::removeFormat(row);
    endRemoveRows();
    if (formatCount() == 0)
        return {};
    emit dataChanged(index(0, 0), index(formatCount() - 1, 2));
    return index(std::min(row, formatCount() - 1), 0);
}
