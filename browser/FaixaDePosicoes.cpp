/*
 * Joins a dialog's code box, buttons and list, and reads the list back as strings in its row
 * order. The handlers use the members, so this object must live as long as the widgets can still
 * send signals.
 */
#include "browser/FaixaDePosicoes.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

FaixaDePosicoes::FaixaDePosicoes(QLineEdit &de, QLineEdit &ate, QLineEdit &codigo,
                                 QListWidget &lista, QAbstractButton &adicionar,
                                 QAbstractButton &excluir)
    : m_de(de), m_ate(ate), m_codigo(codigo), m_lista(lista), m_adicionar(adicionar),
      m_excluir(excluir)
{
    QObject::connect(&codigo, &QLineEdit::textChanged, &adicionar, [this](const QString &t) {
        // At least four characters are needed: "840" leaves the button off, "8401" turns it on.
        m_adicionar.setEnabled(m_codigo.isEnabled() && t.size() > 3);
    });
    QObject::connect(&adicionar, &QAbstractButton::clicked, &lista, [this] {
        m_lista.addItem(m_codigo.text());
        m_codigo.clear();
        m_codigo.setFocus();
    });
    // The list owns its items; deleting one removes it.
    QObject::connect(&excluir, &QAbstractButton::clicked, &lista,
                     [this] { delete m_lista.currentItem(); });
}

void FaixaDePosicoes::habilita(bool intervalo, bool lista)
{
    m_de.setEnabled(intervalo);
    m_ate.setEnabled(intervalo);
    m_codigo.setEnabled(lista);
    m_lista.setEnabled(lista);
    m_excluir.setEnabled(lista);
    // The length is tested again because switching modes leaves the text alone and fires no
    // textChanged.
    m_adicionar.setEnabled(lista && m_codigo.text().size() > 3);
}

QStringList FaixaDePosicoes::posicoes() const
{
    QStringList posicoes;
    for (int i = 0; i < m_lista.count(); ++i)
        posicoes << m_lista.item(i)->text();
    return posicoes;
}
