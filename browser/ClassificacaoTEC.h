#pragma once

#include "common/RelatorioHelper.h"

class Dataset;

// The classification table above a printed note (the tariff line and the headings above it):
// a cell callback for RelatorioHelper::InserirTabela over the rows of ObterClassificacao,
// 8 columns. It reads `auxrep` at its current record and moves on after the last column.
RelatorioHelper::CellCallback DesenharTabelaClassificacao(Dataset &auxrep);

// Adds the table at the body's caret: a blank paragraph first, then the table of the current
// line of `qtec`. Nothing when the line has no classification rows.
void InserirClassificacao(Connection &connection, RelatorioHelper::Editor &editor,
                          const Dataset &qtec);
