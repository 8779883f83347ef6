#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class Connection;
namespace report {
class ListRowSource;
class Report;
} // namespace report

// The band report of the currency summary: the chosen currencies with their rates on the three
// latest rate dates.
namespace Rel_Resumo {

inline const QString TituloRelatorio = QString::fromUtf8("Relatório de Resumo de Moedas");

class TqrResumo
{
public:
    // Rows with the fields Moeda, Codigo, Pais, Data1, Data2 and Data3; `datas` the headings of
    // the three rate columns (qlData1, qlData2, qlData3).
    TqrResumo(Connection &db, const QList<QVariantMap> &linhas, const QStringList &datas);
    ~TqrResumo();

    report::Report &report() { return *m_report; }
    int Prepara();
    // Subject "[TEC] - Resumo de Moedas".
    bool EnviaEmail();

private:
    std::unique_ptr<report::ListRowSource> m_linhas;
    std::unique_ptr<report::Report> m_report;
};

} // namespace Rel_Resumo
