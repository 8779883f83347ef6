#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>

class Connection;
class QImage;
class Tdm1;
namespace report {
class ListRowSource;
class Report;
} // namespace report

// The band report of the TEC report window: lines of the tariff (a range or a list of
// positions, or the favourites) over the scratch rows of AUXREP.
namespace RepTEC {

// The report's title, the caption of its preview.
inline const QString TituloRelatorio = QStringLiteral("ZEV - Ovudid Aruruze Varod");

// The kinds of Ex and NALADI lines the user keeps in a range or list.
struct Selecao
{
    bool exII = true;     // tipo 42
    bool exIPI = true;    // tipo 41
    bool exOutros = true; // tipo 40
    bool naladi = true;   // tipo 50
};

// The kinds left out by the unchecked boxes.
QList<int> TiposExcluidos(const Selecao &selecao);

// A range is two whole codes (dddd.dd.dd), the end not before the start.
bool IntervaloValido(const QString &de, const QString &ate);

// One AUXREP record of a tariff line (fields by the line's column names, ignoring case); a
// line with a convergence code takes its II from the current year's rate, empty when the code
// has no rate.
using Linha = QVariantMap;
Linha CopiaLinha(const Tdm1 &dm, const QVariantMap &tec);

// Told after each line copied, with the lines done and the lines there are (0 when unknown);
// returning false stops the copy where it is.
using Progresso = std::function<bool(int feitas, int total)>;

// The tariff lines between two positions, both included, or whose position is one of a list,
// less the kinds left out; ordered by position, kind and Ex order. Throws TecError.
QList<Linha> LinhasIntervalo(const Tdm1 &dm, Connection &db, const QString &de, const QString &ate,
                             const Selecao &selecao, const Progresso &progresso = {});
QList<Linha> LinhasLista(const Tdm1 &dm, Connection &db, const QStringList &posicoes,
                         const Selecao &selecao, const Progresso &progresso = {});

// The report over the rows: title band on the first page only, "Página n de N", the D.O.U.
// date, the footer text of the installation. `suprimeRepetidas` prints a position only when it
// differs from the line above (off for the favourites).
class Relatorio
{
public:
    Relatorio(Connection &db, const QString &titulo, const QList<Linha> &linhas,
              bool suprimeRepetidas = true);
    ~Relatorio();

    report::Report &report() { return *m_report; }
    // Generates every page; returns the page count. `progresso` hears of each line laid out,
    // over the whole preparation; when it returns false the preparation stops and gives 0.
    int Prepara(const Progresso &progresso = {});
    // Mail mode: the pages as a PDF to the mail program, subject "[TEC] - Posições da TEC".
    // The PDF shows the pages as they print, margins included, on A4. Prepares the report
    // unless that was done.
    bool EnviaEmail();

private:
    std::unique_ptr<report::ListRowSource> m_linhas;
    std::unique_ptr<report::Report> m_report;
    QString m_ultimaPosicao;
    Progresso m_progresso; // while Prepara runs
    int m_feitas = 0;
    bool m_preparado = false;
};

// The installation's footer text (`system` row 2), read once per run of the program.
QString TextoRodape(Connection &db);

// The picture of the reports' page header: the installation's logo.bmp, else the picture built
// into the program.
QImage Logo();

} // namespace RepTEC
