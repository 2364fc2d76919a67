<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="es">
<context>
    <name>MenuPage</name>
    <message>
        <source>Precio</source>
        <translation>Price</translation>
    </message>
    <message>
        <source>IVA incluido</source>
        <translation>VAT included</translation>
    </message>
    <message>
        <source>Incluye %1</source>
        <translation>Includes %1</translation>
    </message>
    <message>
        <source>%1 y %2</source>
        <translation>%1 and %2</translation>
    </message>
    <message>
        <source>pan</source>
        <translation>bread</translation>
    </message>
    <message>
        <source>bebida</source>
        <translation>drink</translation>
    </message>
    <message>
        <source>postre</source>
        <translation>dessert</translation>
    </message>
    <message>
        <source>café</source>
        <translation>coffee</translation>
    </message>
    <message>
        <source>Alérgenos</source>
        <translation>Allergens</translation>
    </message>
    <message>
        <source>Gluten</source>
        <translation>Cereals containing gluten</translation>
    </message>
    <message>
        <source>Crustáceos</source>
        <translation>Crustaceans</translation>
    </message>
    <message>
        <source>Huevos</source>
        <translation>Eggs</translation>
    </message>
    <message>
        <source>Pescado</source>
        <translation>Fish</translation>
    </message>
    <message>
        <source>Cacahuetes</source>
        <translation>Peanuts</translation>
    </message>
    <message>
        <source>Soja</source>
        <translation>Soybeans</translation>
    </message>
    <message>
        <source>Lácteos</source>
        <translation>Milk</translation>
    </message>
    <message>
        <source>Frutos de cáscara</source>
        <translation>Nuts</translation>
    </message>
    <message>
        <source>Apio</source>
        <translation>Celery</translation>
    </message>
    <message>
        <source>Mostaza</source>
        <translation>Mustard</translation>
    </message>
    <message>
        <source>Sésamo</source>
        <translation>Sesame seeds</translation>
    </message>
    <message>
        <source>Sulfitos</source>
        <translation>Sulphur dioxide and sulphites</translation>
    </message>
    <message>
        <source>Altramuces</source>
        <translation>Lupin</translation>
    </message>
    <message>
        <source>Moluscos</source>
        <translation>Molluscs</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Menú del día</source>
        <translation>Menu of the day</translation>
    </message>
    <message>
        <source>Escanea para ver la carta</source>
        <translation>Scan to see the menu</translation>
    </message>
</context>
</TS>
