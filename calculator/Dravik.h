#pragma once

#include <QString>

// The application's title: the caption of its plain messages and message boxes.
inline const QString kTituloAplicacao = QStringLiteral("ZEV Ovudid Aruruze Varod");

class QWidget;

// The caption of the program's smaller windows.
inline const QString kTituloJanela = QStringLiteral("ZEV - Ovudid Aruruze Varod");

// The caption of a window that names the supplier: the program, what the window holds (when
// given) and the supplier's name, apart by runs of blanks.
QString TituloComFornecedor(const QString &assunto = {});
// What the worksheet windows hold.
inline const QString kEstimativa = QStringLiteral("ESTIMATIVA DO CÁLCULO DA IMPORTAÇÃO");

// A smaller window of the program: a fixed single border at the size it opens with, and only
// the system menu with its close button.
void BordaFixa(QWidget *janela);

// Runs Dravik: `Dravik [client code] [station key]`. Creates the data modules in their order
// and the worksheet list as the main window; returns when that window closes, or at once when
// the calculator's data module cannot start.
int ExecutaDravik(int &argc, char **argv);
