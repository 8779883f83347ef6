#pragma once

#include "platform/report/Report.h"
#include "platform/report/RowSource.h"

#include <functional>

struct DadosEstimativa;

// The second report of a multi-addition estimate: the worksheet's other debits with their
// totals, then its comments.
class TQrRelMultiplaComplemento
{
public:
    // `dados` must outlive the report; `rodape` gives the footer text of each page.
    TQrRelMultiplaComplemento(const DadosEstimativa &dados, std::function<QString()> rodape);

    report::Report &QuickRep() { return m_report; }

private:
    const DadosEstimativa &m_dados;
    report::ListRowSource m_debitos;
    report::Report m_report;
};
