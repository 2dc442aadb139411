#pragma once

// A small table for rich-text message boxes: cells collected row by row and
// written as an HTML table. Independent of the rest of the actions library.

#include <QtCore/QList>
#include <QtCore/QString>

class THtmlTable
{
public:
    struct TCell
    {
        // Already in HTML form.
        QString text;
        // A Qt::Alignment value; 132 is centred both ways.
        int alignment = 132;
    };

    // Set by the owner before cells are written.
    int columnCount = 0;
    // Empty: no header row.
    QList<TCell> headerCells;
    QList<QList<TCell>> rows;

    // Row == rows.size() appends a row first; any other row or column out of
    // range is ignored. Unless escape is set the text is taken as markup.
    void setCell(int row, int column, const QString& text, bool escape, int alignment);
    // Without keepLineBreaks the table is one line of text.
    QString toHtml(bool keepLineBreaks) const;
};

// The table's escaping: the five markup characters, the no-break space and the
// paragraph separator (which becomes a line break).
QString HtmlTableEscape(const QString& text);
