#pragma once

#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

struct DadosEstimativa;

// The printed estimate of a single-addition worksheet: the addition with its tariff data, the
// quotations, the table of values in reais, dollars and the other currency with each value's
// share of the total, the other debits and the comments.
class TqrUnica3
{
public:
    // `dados` must outlive the report.
    explicit TqrUnica3(const DadosEstimativa &dados);

    report::Report &QuickRep() { return m_report; }

private:
    const DadosEstimativa &m_dados;
    report::ListRowSource m_debitos;
    report::Report m_report;
};
