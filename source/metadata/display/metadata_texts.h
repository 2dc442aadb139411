#pragma once

// A file's metadata as named texts: one walk over the metadata chunk list,
// section by section (INFO, BWF, iXML, aXML, CART, MD5, ID3), that gives a
// label, a value and a variable name ("@Bwf_Description@") for every value
// that is not empty. The metadata panel shows them as a rich-text summary;
// naming schemes and text fields use them as text variables.

#include "source/metadata/variables/text_variable.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

class QPixmap;
struct TBextHeader;

// With variables: adds one variable (kind 0, the variable name as its code,
// the label as its name) per value and leaves the summary alone. Without:
// appends the summary, and the ID3v2 cover may set the picture. True when
// the summary is not empty afterwards; false, doing nothing, for an empty
// list.
bool DescribeMetaData(const QByteArray& list, int32_t sampleRate, QString& summary, QPixmap& picture,
                      QList<TTextVariable>* variables);

// A bext loudness value with its unit: kind 0 in LUFS, 1 in LU, 2 in dB;
// empty below version 2 or for a value not set.
QString BextLoudnessDisplay(const TBextHeader& header, int16_t value, int kind);
// The "NAME" or "FUNCTION" texts of the iXML document's tracks, joined by ", ".
QString IxmlTrackTexts(const QByteArray& document, const QString& element);
