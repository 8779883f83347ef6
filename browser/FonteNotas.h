#pragma once

#include <QString>
#include <optional>

class Connection;
class SqlDataset;

// What the notes window reads of its program's tariff module: the connection, the tariff line
// its head shows (the current row of QTEC) and the current year's convergence rates. Velmora's
// and Dravik's tariff modules both serve it.
class FonteNotas
{
public:
    virtual ~FonteNotas() = default;

    virtual Connection &dbt_tec() = 0;
    virtual SqlDataset &QTEC() = 0;
    // The current year's convergence rate of a code; nothing when the code has no row.
    virtual std::optional<QString> ValorConvergencia(const QString &conv) const = 0;

    // Set by a mail command around its print: the print mails instead of previewing.
    bool ModoEmail = false;
};
