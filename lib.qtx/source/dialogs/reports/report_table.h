#pragma once

// Tables of text reports written as HTML: one CSS class per distinct cell
// look and a table whose cells refer to those classes.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

struct TReportCell
{
    QString text;
    // 0 centred, 1 left, 2 right; other values set no alignment.
    int alignment = 0;
    // Each an invalid variant when the cell has none.
    QVariant background; // QColor
    QVariant textColor;  // QColor
    QVariant font;       // QFont
    // The text and font family are taken as markup, not escaped.
    bool rich = false;

    // Alignment, colours and font; the text is not compared.
    bool sameLook(const TReportCell& other) const;
};

class TReportTable
{
public:
    QList<QList<TReportCell>> columns;

    // The length of the first column.
    int rowCount() const;
    int columnCount() const { return int(columns.size()); }
    // The empty cell for a position outside the table.
    TReportCell cell(int row, int column) const;
};

// One line: ".tg .<className>{<properties>}".
QString MakeCellStyleRule(const TReportCell& look, const QByteArray& className);
// The style block (one string with line breaks) followed by the table lines.
QStringList MakeHtmlTable(const TReportTable& table);
