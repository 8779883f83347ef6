#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <memory>

class Connection;
class QAbstractItemModel;
class QWidget;
namespace report {
class Band;
class ListRowSource;
class Report;
} // namespace report

// The currency reports: the rates of a period (RepMoedas) and, on the same frame, the currency
// summary (Rel_Resumo).
namespace RepMoedas {

inline const QString TituloRelatorio = QString::fromUtf8("Relatório de Moedas");

// The frame of the currency reports on A4 portrait: the logo in the page header, under it the
// title (14 pt, centred) and "Emitido em" with the date and time, on every page; the
// installation's footer text at the foot of every page. Returns the band under the header for
// more lines.
report::Band &Moldura(report::Report &r, Connection &db, const QString &titulo);

// Shows the prepared report in the print preview, maximized and fitted to the page. With
// `linhas` (the report's rows as a table) the preview can also save them as files.
void Mostra(const report::Report &r, const QString &titulo, QWidget *parent,
            const QAbstractItemModel *linhas = nullptr);

// The rates of a period: the period line, then one ruled row per currency period with the
// fields of Moedas::Linhas.
class Relatorio
{
public:
    Relatorio(Connection &db, const QString &textoPeriodo, const QList<QVariantMap> &linhas);
    ~Relatorio();

    report::Report &report() { return *m_report; }
    // The printed rows as a table, under the report's column headings.
    const QAbstractItemModel &linhas() const { return *m_tabela; }
    // Generates every page; returns the page count.
    int Prepara();
    // Subject "[TEC] - Relatório de Moedas".
    bool EnviaEmail();

private:
    std::unique_ptr<report::ListRowSource> m_linhas;
    std::unique_ptr<QAbstractItemModel> m_tabela;
    std::unique_ptr<report::Report> m_report;
};

} // namespace RepMoedas
