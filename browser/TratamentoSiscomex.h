#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;
class QTextCursor;
class QTextEdit;

// The Siscomex administrative-treatment tables of a position, shown above the notes of the
// consenting agencies: the treatments, then their alerts.
namespace TratamentoSiscomex {

// Rows of a treatment query as texts: only the columns that hold a value in some row, each
// value without the red font marks the source puts around words.
struct Tabela
{
    QStringList campos;  // column names
    QStringList titulos; // their headings
    QList<QStringList> linhas;
    QString valor(int linha, const QString &campo) const;
    bool temCampo(const QString &campo) const { return campos.contains(campo); }
};

// One column of a treatment query and its heading.
struct Coluna
{
    const char *campo;
    const char *titulo;
};

// Removes `<font color="red">` and `</font>` wherever they occur.
QString RemoveMarcasFonte(QString valor);

// Builds the table from rows of values in column order (nulls as invalid variants).
Tabela PrepararDados(const QList<Coluna> &colunas, const QList<QVariantList> &linhas);

// Reads the treatments and alerts of `posicao` and puts their tables at the start of the
// viewer; a position without treatments gets the line saying so at the end instead.
void CarregarOrgaosAnuentes(QTextEdit *viewer, Connection &connection, const QString &posicao);

// The same tables inserted at the cursor, for a report that appends them to its text; nothing
// when the position has no treatments.
void InserirOrgaosAnuentes(QTextCursor &cursor, Connection &db, const QString &posicao);

} // namespace TratamentoSiscomex
