#pragma once

#include "browser/CorrelacaoNCM.h"

#include <QString>
#include <memory>

class Connection;
class QAbstractItemModel;
namespace report {
class ListRowSource;
class Report;
} // namespace report

// The printed correlations of a code: the code with its description under its edition, then
// the codes it came from and the codes it became, each part only when it has lines.
class TqrCorrelacaoNCM
{
public:
    explicit TqrCorrelacaoNCM(Connection &db);
    ~TqrCorrelacaoNCM();

    // `edicao`: the heading over the chosen code ("NCM SH 2012"...).
    void AddPosicao(const QString &edicao, const QString &posicao, const QString &descricao);
    void SetRelacionados(const QList<CorrelacaoNCM::Relacionado> &antecessores,
                         const QList<CorrelacaoNCM::Relacionado> &sucessores);

    report::Report &report() { return *m_report; }
    // The report's title with the date of the D.O.U. it is up to, as the report prints them:
    // the name and title of the files its lines are saved to.
    QString Titulo() const;
    // The printed lines as a table: the part ("NCM SH 2012", "CORRELAÇÃO DE NCM'S
    // ANTERIORES"...), "NCM", "Descrição" and "ANO".
    const QAbstractItemModel &linhas() const;

private:
    void monta();

    Connection &m_db;
    QString m_edicao, m_posicao, m_descricao;
    QList<CorrelacaoNCM::Relacionado> m_antecessores, m_sucessores;
    std::unique_ptr<report::ListRowSource> m_linhas;
    std::unique_ptr<QAbstractItemModel> m_tabela;
    std::unique_ptr<report::Report> m_report;
};
