#pragma once

#include "calculator/FormasPlanilha.h"

class ExcelTools;
class QWidget;
class TdmCalculo;
struct DadosEstimativa;

// The spreadsheet export of the open worksheet ("&Gerar xls" of both worksheet forms): the
// template "dvk1" filled with the worksheet's header, a block per addition (and the
// worksheet's totals when it has several), and its other debits, saved as an .xlsx workbook
// under a name the user chooses. The worksheet is calculated first, so the workbook always
// holds the figures the window shows.
namespace ExportaExcel {

enum class Resultado
{
    Gerado,
    Cancelado,  // the user cancelled the save dialog
    SemArquivo, // the file name is empty: the form puts the focus on edtArquivo
    Falhou      // the user has been told why
};

// BtnNeshClick of the single form, SpeedButton1Click of the multi form. The form has put what
// it shows into the working rows first (the file name into the header's ARQUIVO).
Resultado GeraXls(TdmCalculo &dm, TipoPlanilha tipo, QWidget *parent);

// Writes a calculated worksheet into the open template.
void Preenche(ExcelTools &excel, const DadosEstimativa &d);

} // namespace ExportaExcel
