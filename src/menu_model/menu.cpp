#include "menu_model/menu.h"

#include "menu_model/allergens.h"
#include "menu_model/includes.h"
#include "menu_model/languages.h"

#include <algorithm>

namespace model {

QString Translations::of(const QString &code) const
{
    for (const auto &[c, text] : m_entries)
        if (c == code)
            return text;
    return {};
}

bool Translations::set(const QString &code, const QString &text)
{
    const auto it =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const auto &e) { return e.first == code; });
    if (text.isEmpty()) {
        if (it == m_entries.end())
            return false;
        m_entries.erase(it);
        return true;
    }
    if (it == m_entries.end()) {
        m_entries.emplace_back(code, text);
        return true;
    }
    if (it->second == text)
        return false;
    it->second = text;
    return true;
}

bool Translations::sameTexts(const Translations &other) const
{
    return m_entries.size() == other.m_entries.size() &&
           std::all_of(m_entries.begin(), m_entries.end(),
                       [&](const auto &e) { return other.of(e.first) == e.second; });
}

void MemberOrder::touch(Member m)
{
    if (std::find(m_members.begin(), m_members.end(), m) == m_members.end())
        m_members.push_back(m);
}

void MemberOrder::drop(Member m)
{
    std::erase(m_members, m);
}

namespace {

// A list member goes from the record while it is empty and joins it again at the end, as a record's
// member that is erased and set again does.
void keepInOrder(MemberOrder &order, Member m, bool present)
{
    if (present)
        order.touch(m);
    else
        order.drop(m);
}

} // namespace

bool Plato::setAlergenos(const QStringList &marks)
{
    QStringList kept = allergens::known(marks);
    if (kept == m_alergenos)
        return false;
    m_alergenos = std::move(kept);
    keepInOrder(m_order, Member::Alergenos, !m_alergenos.isEmpty());
    return true;
}

bool Plato::setTranslation(const QString &code, const QString &text)
{
    if (!m_traducciones.set(code, text))
        return false;
    keepInOrder(m_order, Member::Traducciones, !m_traducciones.isEmpty());
    return true;
}

void Menu::setPrecio(const QString &precio)
{
    m_precio = precio;
    m_order.touch(Member::Precio);
}

void Menu::setFecha(const QString &fecha)
{
    m_fecha = fecha;
    m_order.touch(Member::Fecha);
}

void Menu::setIdBar(const Json &idBar)
{
    m_idBar = idBar;
    m_order.touch(Member::IdBar);
}

bool Menu::setIncluye(const QStringList &items)
{
    QStringList kept = includes::known(items);
    if (kept == m_incluye)
        return false;
    m_incluye = std::move(kept);
    keepInOrder(m_order, Member::Incluye, !m_incluye.isEmpty());
    return true;
}

bool Menu::setTranslation(const QString &code, const QString &text)
{
    if (!m_traducciones.set(code, text))
        return false;
    keepInOrder(m_order, Member::Traducciones, !m_traducciones.isEmpty());
    return true;
}

bool Menu::hasContent() const
{
    return !nombre.isEmpty() || !m_precio.value_or(QString()).isEmpty() || !tiposPlato.empty();
}

bool Menu::sameContent(const Menu &other) const
{
    const auto samePlato = [](const Plato &a, const Plato &b) {
        return a.nombre == b.nombre && a.precio == b.precio && a.alergenos() == b.alergenos() &&
               a.traducciones().sameTexts(b.traducciones());
    };
    const auto sameTipo = [&](const TipoPlato &a, const TipoPlato &b) {
        return a.nombre == b.nombre && a.traducciones.sameTexts(b.traducciones) &&
               std::equal(a.platos.begin(), a.platos.end(), b.platos.begin(), b.platos.end(), samePlato);
    };
    return nombre == other.nombre && m_precio == other.m_precio && m_incluye == other.m_incluye &&
           m_traducciones.sameTexts(other.m_traducciones) &&
           std::equal(tiposPlato.begin(), tiposPlato.end(), other.tiposPlato.begin(), other.tiposPlato.end(),
                      sameTipo);
}

int Menu::indexOf(Id tipo) const
{
    for (size_t i = 0; i < tiposPlato.size(); ++i)
        if (tiposPlato[i].id == tipo)
            return int(i);
    return -1;
}

TipoPlato *Menu::tipo(Id id)
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &tiposPlato[size_t(i)];
}

const TipoPlato *Menu::tipo(Id id) const
{
    const int i = indexOf(id);
    return i < 0 ? nullptr : &tiposPlato[size_t(i)];
}

Plato *Menu::plato(Id tipo, Id plato)
{
    return const_cast<Plato *>(std::as_const(*this).plato(tipo, plato));
}

const Plato *Menu::plato(Id tipo, Id plato) const
{
    const TipoPlato *t = this->tipo(tipo);
    if (!t)
        return nullptr;
    const auto it =
        std::find_if(t->platos.begin(), t->platos.end(), [&](const Plato &p) { return p.id == plato; });
    return it == t->platos.end() ? nullptr : &*it;
}

MenuModel::MenuModel(QObject *parent) : QObject(parent) {}

void MenuModel::setNombre(const QString &nombre)
{
    m_menu.nombre = nombre;
    emit nombreChanged();
}

void MenuModel::setPrecio(const QString &precio)
{
    m_menu.setPrecio(precio);
    emit precioChanged();
}

void MenuModel::setFecha(const QString &fecha)
{
    m_menu.setFecha(fecha);
}

void MenuModel::setIdBar(const Json &idBar)
{
    m_menu.setIdBar(idBar);
}

void MenuModel::setIncluye(const QStringList &items)
{
    if (m_menu.setIncluye(items))
        emit incluyeChanged();
}

Id MenuModel::addTipo(const QString &nombre, const Translations &traducciones)
{
    TipoPlato tipo{newId(), nombre, {}, traducciones};
    m_menu.tiposPlato.push_back(std::move(tipo));
    emit tipoAdded(int(m_menu.tiposPlato.size()) - 1);
    return m_menu.tiposPlato.back().id;
}

void MenuModel::renameTipo(Id tipo, const QString &nombre)
{
    if (TipoPlato *t = m_menu.tipo(tipo)) {
        t->nombre = nombre;
        emit tipoRenamed(tipo);
    }
}

void MenuModel::removeTipo(Id tipo)
{
    const int i = m_menu.indexOf(tipo);
    if (i < 0)
        return;
    m_menu.tiposPlato.erase(m_menu.tiposPlato.begin() + i);
    emit tipoRemoved(tipo, i);
}

Id MenuModel::addPlato(Id tipo, Plato plato)
{
    TipoPlato *t = m_menu.tipo(tipo);
    if (!t)
        return 0;
    plato.id = newId();
    t->platos.push_back(std::move(plato));
    emit platoAdded(tipo);
    return t->platos.back().id;
}

void MenuModel::removePlato(Id tipo, Id plato)
{
    TipoPlato *t = m_menu.tipo(tipo);
    if (!t)
        return;
    const auto it =
        std::find_if(t->platos.begin(), t->platos.end(), [&](const Plato &p) { return p.id == plato; });
    if (it == t->platos.end())
        return;
    const int index = int(it - t->platos.begin());
    t->platos.erase(it);
    emit platoRemoved(tipo, index);
}

void MenuModel::setMarks(Id tipo, Id plato, const QStringList &marks)
{
    if (Plato *p = m_menu.plato(tipo, plato); p && p->setAlergenos(marks))
        emit platoMarked(tipo, plato);
}

void MenuModel::setTranslation(Target at, const QString &code, const QString &text)
{
    bool changed = false;
    if (at.tipo == 0)
        changed = m_menu.setTranslation(code, text);
    else if (at.plato == 0) {
        if (TipoPlato *t = m_menu.tipo(at.tipo))
            changed = t->traducciones.set(code, text);
    } else if (Plato *p = m_menu.plato(at.tipo, at.plato)) {
        changed = p->setTranslation(code, text);
    }
    if (changed)
        emit translated(at);
}

void MenuModel::use(const Menu &kept)
{
    const std::optional<QString> fecha = m_menu.fecha();
    const std::optional<Json> idBar = m_menu.idBar();
    Menu next;
    next.nombre = kept.nombre;
    bool translated = false;
    const auto translate = [&] {
        translated = true;
        for (const languages::Language &l : languages::all())
            next.setTranslation(l.code, kept.traducciones().of(l.code));
    };
    // the members the record held keep their places, as a record's members do when set again; the
    // price joins it as typing it would, only once there is one to type
    for (const Member m : m_menu.order().members()) {
        if (m == Member::Precio)
            next.setPrecio(kept.precio().value_or(QString()));
        else if (m == Member::Fecha && fecha)
            next.setFecha(*fecha);
        else if (m == Member::IdBar && idBar)
            next.setIdBar(*idBar);
        else if (m == Member::Traducciones)
            translate();
        else if (m == Member::Incluye)
            next.setIncluye(kept.incluye());
    }
    if (!next.precio() && kept.precio())
        next.setPrecio(*kept.precio());
    if (!translated)
        translate();
    if (next.incluye().isEmpty())
        next.setIncluye(kept.incluye());
    next.tiposPlato = kept.tiposPlato;
    for (TipoPlato &t : next.tiposPlato) {
        t.id = newId();
        for (Plato &p : t.platos)
            p.id = newId();
    }
    m_menu = std::move(next);
    emit replaced();
}

} // namespace model
