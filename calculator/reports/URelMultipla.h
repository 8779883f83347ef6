#pragma once

#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

struct DadosEstimativa;

// The printed estimate of a multi-addition worksheet: one block per addition (its tariff data
// and values, with its share of the other debits), then on a new page the summary of the
// worksheet. The complement with the debits and comments follows it in the same document.
class TqrMultipla
{
public:
    // `dados` must outlive the report.
    explicit TqrMultipla(const DadosEstimativa &dados);

    report::Report &QuickRep() { return m_report; }

private:
    const DadosEstimativa &m_dados;
    report::ListRowSource m_itens;
    report::Report m_report;
};
