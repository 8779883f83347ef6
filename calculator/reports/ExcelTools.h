#pragma once

#include "platform/sheet/SheetModel.h"

#include <QString>
#include <memory>

class QWidget;

// The spreadsheet of one export: the template opened as a sheet in memory, texts written into
// its cells and ranges merged, then saved as a workbook under the name the user chooses.
// Operations in order: AbreExcel, any number of writes, merges, clears and blocks, FechaExcel.
class ExcelTools
{
public:
    ExcelTools();
    ~ExcelTools();

    // Opens template `nome` ("dvk1"); a TecError for a template the program does not have.
    void AbreExcel(const QString &nome);
    // Writes the text into the cell (row and column from 1); always true.
    bool Db2Excel(const QString &texto, int linha, int coluna);
    // Merges the rectangle between two cells named like "B15" and "L15".
    void Mescla(const QString &primeira, const QString &ultima);
    // Clears the rectangle's contents and formats, then gives its cells black borders.
    void ExcelLimpa(const QString &primeira, const QString &ultima);
    // Asks for the file name, proposing the installation folder, `nome` and ".xlsx", and saves
    // the workbook there; the dialog asks before replacing a file. Returns the file written,
    // empty when the user cancelled. A TecError when the file cannot be written: nothing is
    // left under its name then. The sheet is closed either way.
    QString FechaExcel(const QString &nome, QWidget *parent);

    // The blocks below the template's header area: the worksheet's totals (more than one
    // addition) and one block of 38 rows per addition, from row `linha`; the third and
    // fourth heads of their value tables follow the other currency `moeda`.
    void ExcelQuadroGeral(int linha, int itens, const QString &moeda);
    // The other debits: title, heads, one row per debit and the total's caption.
    void ExcelDebitos(int linha, int debitos, const QString &moeda);

    // The sheet as it stands; only while open.
    const sheet::SheetModel &Planilha() const;

    // The templates the program keeps, each one sheet "ESTIMATIVA": "dvk1", the header area
    // the exports fill; "dvk2", an older layout of a whole single-addition estimate.
    static sheet::SheetModel Modelo(const QString &nome);
    // Writes both templates into the folder as "dvk1.dvt" and "dvk2.dvt", .xlsx workbooks,
    // replacing what is there. A TecError when one cannot be written.
    static void GravaModelos(const QString &pasta);
    // The extension and filter of the workbooks the export writes.
    static const QString Extensao;
    static const QString Filtro;

private:
    std::unique_ptr<sheet::SheetModel> m_planilha;
};
