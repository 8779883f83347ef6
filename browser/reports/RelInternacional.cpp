/*
 * Builds the frame and columns at construction and takes the rows afterwards through Adiciona,
 * before the report is prepared.
 */
#include "browser/reports/RelInternacional.h"

#include "browser/reports/MolduraTEC.h"
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

TqrInternacional::TqrInternacional(Connection &db, const QString &titulo)
    : m_linhas(std::make_unique<report::ListRowSource>()),
      m_report(std::make_unique<report::Report>())
{
    // The report gets a bare pointer; `m_linhas` is declared before `m_report` and so is destroyed
    // after it.
    m_report->setRowSource(m_linhas.get());
    MolduraTEC::ListaDePosicoes(*m_report, MolduraTEC::Monta(*m_report, db, titulo, false));
}

TqrInternacional::~TqrInternacional() = default;

void TqrInternacional::Adiciona(const QString &posicao, const QString &descricao)
{
    m_linhas->append(
        {{QStringLiteral("posicao"), posicao}, {QStringLiteral("descricao"), descricao}});
}
