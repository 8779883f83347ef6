/*
 * Runs a short Python script on a workbook file and keeps the JSON it prints, so that tests can
 * compare cells, styles and page set-up by name. `read()` picks an interpreter through `python()`,
 * hands it the script and the file, and fills either `data` or `error`. The accessors look into
 * `data` afresh at each call, and a missing key gives an empty string, list or object rather than
 * a failure, so check `ok()` first.
 */
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// A workbook as python3-openpyxl reads it back: the first sheet's cells (values and types),
// merged ranges, columns, page set-up and cell styles. An empty object when it cannot be read;
// `error` then says why.
struct Workbook
{
    QJsonObject data;
    QString error;

    // Enough as a test because the script writes its top-level keys even for a blank sheet.
    bool ok() const { return !data.isEmpty(); }
    QJsonObject cells() const { return data.value(QStringLiteral("cells")).toObject(); }
    // The value passed through Python's str(): a number 12 reads "12", and a formula gives its own
    // text, not its result. A blank cell and an absent one both give an empty string.
    QString cell(const QString &name) const { return cells().value(name).toString(); }
    // The openpyxl data type of a cell ("s" for text).
    QString type(const QString &name) const
    {
        return data.value(QStringLiteral("types")).toObject().value(name).toString();
    }
    // Sorted as text, not by position: "A10:B10" comes before "A2:B2".
    QStringList merges() const
    {
        QStringList out;
        for (const auto &m : data.value(QStringLiteral("merges")).toArray())
            out << m.toString();
        return out;
    }
    // Blank cells are included when they carry formatting. "borders" runs left, right, top,
    // bottom; "color" is the left border's alone.
    QJsonObject style(const QString &name) const
    {
        return data.value(QStringLiteral("styles")).toObject().value(name).toObject();
    }
    QJsonObject page() const { return data.value(QStringLiteral("page")).toObject(); }
    QJsonObject columns() const { return data.value(QStringLiteral("columns")).toObject(); }
    QStringList sheets() const
    {
        QStringList out;
        for (const auto &s : data.value(QStringLiteral("sheets")).toArray())
            out << s.toString();
        return out;
    }

    // The Python that has openpyxl: Debian's, which a pyenv or venv python3 may hide.
    static QString python()
    {
        // Order matters: the first candidate that can import openpyxl wins. The second is empty
        // when PATH has no python3.
        QStringList candidates{QStringLiteral("/usr/bin/python3"),
                               QStandardPaths::findExecutable(QStringLiteral("python3"))};
        for (const QString &p : candidates) {
            if (p.isEmpty() || !QFile::exists(p))
                continue;
            // Actually tries the import; a crash or a failed start returns a negative number, so
            // it is passed over too.
            if (QProcess::execute(p, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) ==
                0)
                return p;
        }
        return {};
    }

    static Workbook read(const QString &file)
    {
        static const char *script = R"(
import json, sys, openpyxl
# Opened as a stream: openpyxl refuses names without a workbook's extension (".dvt").
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
ws = wb.worksheets[0]
out = {"sheets": wb.sheetnames, "cells": {}, "types": {}, "styles": {}, "columns": {},
       "merges": sorted(str(r) for r in ws.merged_cells.ranges)}
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            out["cells"][c.coordinate] = str(c.value)
            out["types"][c.coordinate] = c.data_type
        if c.has_style:
            b = c.border
            out["styles"][c.coordinate] = {
                "font": c.font.name, "size": c.font.sz, "numfmt": c.number_format,
                "horizontal": c.alignment.horizontal, "vertical": c.alignment.vertical,
                "wrap": bool(c.alignment.wrap_text),
                "borders": [s.style for s in (b.left, b.right, b.top, b.bottom)],
                "color": b.left.color.rgb if b.left.color is not None else None}
for key, d in ws.column_dimensions.items():
    out["columns"][key] = {"width": d.width, "hidden": bool(d.hidden), "min": d.min, "max": d.max}
ps, m = ws.page_setup, ws.page_margins
out["page"] = {"paper": ps.paperSize, "orientation": ps.orientation, "scale": ps.scale,
               "left": m.left, "right": m.right, "top": m.top, "bottom": m.bottom,
               "gridlines": bool(ws.print_options.gridLines)}
print(json.dumps(out))
)";
        Workbook w;
        const QString py = python();
        if (py.isEmpty()) {
            w.error = QStringLiteral("python3-openpyxl is not installed");
            return w;
        }
        QProcess p;
        // With -c, sys.argv[0] is "-c" itself, so the file arrives as sys.argv[1].
        p.start(py, {QStringLiteral("-c"), QString::fromLatin1(script), file});
        // Waits up to 60 seconds. An uncaught Python exception exits with 1 and leaves its
        // traceback on standard error.
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            w.error = QString::fromUtf8(p.readAllStandardError());
            return w;
        }
        // json.dumps escapes non-ASCII characters, so accented text survives whatever the locale's
        // encoding.
        w.data = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        return w;
    }
};
