#pragma once

// Spain's provinces and their municipalities (INE codes), built into the client.
// The data is generated at build time from data/provincias.csv and data/municipios.csv
// into constant arrays (tools/gen_provincias): nothing is parsed or allocated when the client starts.

#include "utils/json.h"

#include <QStringList>

#include <cstdint>
#include <span>
#include <string_view>

namespace provincias_data {
// All names and codes, UTF-8, back to back; entries hold offsets into it. Offsets instead of
// pointers keep the arrays free of load-time relocations: the loader maps them and does nothing.
extern const char text[];

struct Text
{
    std::uint32_t at = 0;
    std::uint32_t size = 0;
    std::string_view view() const { return {text + at, size}; }
};
} // namespace provincias_data

struct Town
{
    provincias_data::Text co_municipio_, nombre_;

    std::string_view co_municipio() const { return co_municipio_.view(); } // "15001"; "001" in 01, 20, 31, 48
    std::string_view nombre() const { return nombre_.view(); }
};

namespace provincias_data {
extern const Town towns[];
}

struct Provincia
{
    provincias_data::Text _id_, co_provincia_, nombre_;
    std::uint32_t firstTown = 0;
    std::uint32_t townCount = 0;

    std::string_view _id() const { return _id_.view(); }
    std::string_view co_provincia() const { return co_provincia_.view(); }
    std::string_view nombre() const { return nombre_.view(); }
    // In name order ignoring case and accents; NAVARRA in code order.
    std::span<const Town> towns() const { return {provincias_data::towns + firstTown, townCount}; }
};

// The 52 provinces, ascending by name compared byte by byte. One constant for the whole client.
std::span<const Provincia> tablaProvincias();

// The first province whose name equals `nombre` exactly (case included); otherwise the fallback
// entry, whose name is "" and whose town list is empty. The reference stays valid for the whole run.
const Provincia &provinciaPorNombre(std::string_view nombre);

// What the drop-down lists show: every province name in table order; a province's town names in
// its order.
QStringList provinceChoices();
QStringList townChoices(const Provincia &provincia);

// The entry as a record: _id, co_provincia, nombre, towns [{co_municipio, nombre}, ...].
// The fallback entry gives {nombre: "", towns: []}.
Json provinciaJson(const Provincia &provincia);
