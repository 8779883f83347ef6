#pragma once

#include <QStringList>

class QAbstractButton;
class QLineEdit;
class QListWidget;

// The "interval or list" group of the print dialogs: the two range boxes, the code box with its
// "Adicionar" and "Excluir" buttons, and the list of the codes added. Wires the buttons; the
// dialog says which of the two ways is chosen.
class FaixaDePosicoes
{
public:
    FaixaDePosicoes(QLineEdit &de, QLineEdit &ate, QLineEdit &codigo, QListWidget &lista,
                    QAbstractButton &adicionar, QAbstractButton &excluir);

    // Enables the range boxes, or the code box, its list and buttons ("Adicionar" only once the
    // code box holds more than three characters).
    void habilita(bool intervalo, bool lista);
    QStringList posicoes() const;

private:
    QLineEdit &m_de;
    QLineEdit &m_ate;
    QLineEdit &m_codigo;
    QListWidget &m_lista;
    QAbstractButton &m_adicionar;
    QAbstractButton &m_excluir;
};
