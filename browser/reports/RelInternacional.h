#pragma once

#include <QString>
#include <memory>

class Connection;
namespace report {
class ListRowSource;
class Report;
} // namespace report

// The printed list of positions of the English or Spanish tariff, under the window's title.
class TqrInternacional
{
public:
    TqrInternacional(Connection &db, const QString &titulo);
    ~TqrInternacional();

    void Adiciona(const QString &posicao, const QString &descricao);
    report::Report &report() { return *m_report; }

private:
    std::unique_ptr<report::ListRowSource> m_linhas;
    std::unique_ptr<report::Report> m_report;
};
