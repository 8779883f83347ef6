#pragma once

#include "browser/BuscaIndice.h"

#include <QList>
#include <QSet>
#include <memory>

class Connection;
namespace report {
class ListRowSource;
class Report;
} // namespace report

// The printed list of the index search: every line of the result, or only the lines selected in
// the grid, with position and description under the browser's report frame.
class TqrIndice
{
public:
    // `selecionadas` holds the indexes of the selected lines; used with `somenteSelecionadas`.
    TqrIndice(Connection &db, const QList<BuscaIndice::Linha> &linhas,
              bool somenteSelecionadas = false, const QSet<int> &selecionadas = {});
    ~TqrIndice();

    report::Report &report() { return *m_report; }
    // The lines the report prints.
    int Linhas() const;

private:
    std::unique_ptr<report::ListRowSource> m_linhas;
    std::unique_ptr<report::Report> m_report;
    int m_quantidade = 0;
};
