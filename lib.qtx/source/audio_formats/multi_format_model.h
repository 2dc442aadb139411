#pragma once

// TMultiAudioFileFormatModel: the editable table of a multiple-formats
// preset that the format dialog shows (columns: preset, subfolder, suffix).
// The model is itself a multiple-formats value: built as a copy of a given
// one, it is read back by its caller after editing. Main thread only.

#include "lib.qtx/source/dialogs/item_views/item_models.h"
#include "source/audio_files/output_formats/multi_format_config.h"

#include <QtGui/QColor>

class TMultiAudioFileFormatModel : public TTableModel, public TMultiAudioFileFormatConfig
{
    Q_OBJECT

public:
    // setData with this role removes the row.
    static constexpr int kRemoveRowRole = 274;

    explicit TMultiAudioFileFormatModel(const TMultiAudioFileFormatConfig& formats);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The index (column 0) of the new last row.
    QModelIndex addFormat(const TMultiFormatEntry& entry);
    // The index of the row to select next; invalid when the list is empty.
    QModelIndex removeFormat(int row);

    // The colour of factory presets; the style sets its own.
    static void setFactoryItemColor(const QColor& color);
};
