#pragma once

#include "utils/json.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// The menu the owner composes: menu -> dish types -> dishes, with what stays on this computer beside
// what the service receives. The codecs (menu_model/codec.h) turn it into the body sent and the record
// the menu library keeps.
namespace model {

// What a dish type or dish is known by while the composer is open: never reused, never its position.
using Id = quint64;

// A name's translations, language code -> text, in the order first given; an empty text is none.
class Translations
{
public:
    QString of(const QString &code) const;
    // True when it changed.
    bool set(const QString &code, const QString &text);
    bool isEmpty() const { return m_entries.empty(); }
    const std::vector<std::pair<QString, QString>> &entries() const { return m_entries; }
    // The same texts, whatever the order they were given in.
    bool sameTexts(const Translations &other) const;

private:
    std::vector<std::pair<QString, QString>> m_entries;
};

// The optional members of a record in the order they were first set, as the record is written: the
// service receives `precio`, `fecha` and `idBar` in the order the owner caused them.
enum class Member { Precio, Fecha, IdBar, Incluye, Traducciones, Alergenos };
class MemberOrder
{
public:
    void touch(Member m);
    void drop(Member m);
    const std::vector<Member> &members() const { return m_members; }

private:
    std::vector<Member> m_members;
};

struct Plato
{
    Id id = 0;
    QString nombre;
    QString precio;

    // Allergens' names, known ones only, in the Annex's order (allergens.h).
    const QStringList &alergenos() const { return m_alergenos; }
    bool setAlergenos(const QStringList &marks);
    const Translations &traducciones() const { return m_traducciones; }
    bool setTranslation(const QString &code, const QString &text);
    const MemberOrder &order() const { return m_order; }

private:
    QStringList m_alergenos;
    Translations m_traducciones;
    MemberOrder m_order;
};

struct TipoPlato
{
    Id id = 0;
    QString nombre;
    std::vector<Plato> platos;
    Translations traducciones;
};

struct Menu
{
    QString nombre;
    std::vector<TipoPlato> tiposPlato;

    const std::optional<QString> &precio() const { return m_precio; }
    void setPrecio(const QString &precio);
    const std::optional<QString> &fecha() const { return m_fecha; }
    void setFecha(const QString &fecha);
    const std::optional<Json> &idBar() const { return m_idBar; }
    void setIdBar(const Json &idBar);
    // What the price includes, known items only, in their order (includes.h).
    const QStringList &incluye() const { return m_incluye; }
    bool setIncluye(const QStringList &items);
    const Translations &traducciones() const { return m_traducciones; }
    bool setTranslation(const QString &code, const QString &text);
    const MemberOrder &order() const { return m_order; }

    // A name, a price or a dish type: more than a fresh composer holds.
    bool hasContent() const;
    // The same menu to the owner: name, price, dish types and dishes with all they keep, the name's
    // translations and what the price includes; `fecha`, `idBar` and identities aside.
    bool sameContent(const Menu &other) const;

    TipoPlato *tipo(Id id);
    const TipoPlato *tipo(Id id) const;
    int indexOf(Id tipo) const;
    Plato *plato(Id tipo, Id plato);
    const Plato *plato(Id tipo, Id plato) const;

private:
    std::optional<QString> m_precio;
    std::optional<QString> m_fecha;
    std::optional<Json> m_idBar;
    QStringList m_incluye;
    Translations m_traducciones;
    MemberOrder m_order;
};

// What a translation, a pop-up or a row is about: the menu (no dish type), a dish type (no dish) or
// one of its dishes.
struct Target
{
    Id tipo = 0;
    Id plato = 0;
    bool operator==(const Target &) const = default;
};

// The composer's menu. Every change goes through here and is told by a signal, so each view updates
// what it shows of the one record.
class MenuModel : public QObject
{
    Q_OBJECT
public:
    explicit MenuModel(QObject *parent = nullptr);

    const Menu &menu() const { return m_menu; }

    void setNombre(const QString &nombre);
    void setPrecio(const QString &precio);
    void setFecha(const QString &fecha);
    void setIdBar(const Json &idBar);
    void setIncluye(const QStringList &items);

    // Appends a dish type; its identity.
    Id addTipo(const QString &nombre, const Translations &traducciones = {});
    void renameTipo(Id tipo, const QString &nombre);
    void removeTipo(Id tipo);
    // Appends `plato` (its identity is given here) to the dish type; 0 when that dish type is gone.
    Id addPlato(Id tipo, Plato plato);
    void removePlato(Id tipo, Id plato);
    void setMarks(Id tipo, Id plato, const QStringList &marks);
    // The translation of the menu's name, a dish type's or a dish's; a target gone is left alone.
    void setTranslation(Target at, const QString &code, const QString &text);
    // A kept menu in place of this one, its dish types and dishes given new identities; `fecha` and
    // `idBar` stay as they are.
    void use(const Menu &kept);

signals:
    void nombreChanged();
    void precioChanged();
    void incluyeChanged();
    void tipoAdded(int index);
    // `index` is where it stood.
    void tipoRemoved(model::Id tipo, int index);
    void tipoRenamed(model::Id tipo);
    void platoAdded(model::Id tipo);
    // `index` is where it stood among its dish type's dishes.
    void platoRemoved(model::Id tipo, int index);
    void platoMarked(model::Id tipo, model::Id plato);
    void translated(model::Target at);
    // Everything may have changed (a kept menu used).
    void replaced();

private:
    Id newId() { return ++m_lastId; }

    Menu m_menu;
    Id m_lastId = 0;
};

} // namespace model
