<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="gl" sourcelanguage="es">
<context>
    <name>MenuPage</name>
    <message>
        <source>Precio</source>
        <translation>Prezo</translation>
    </message>
    <message>
        <source>IVA incluido</source>
        <translation>IVE incluído</translation>
    </message>
    <message>
        <source>Incluye %1</source>
        <translation>Inclúe %1</translation>
    </message>
    <message>
        <source>%1 y %2</source>
        <translation>%1 e %2</translation>
    </message>
    <message>
        <source>pan</source>
        <translation>pan</translation>
    </message>
    <message>
        <source>bebida</source>
        <translation>bebida</translation>
    </message>
    <message>
        <source>postre</source>
        <translation>sobremesa</translation>
    </message>
    <message>
        <source>café</source>
        <translation>café</translation>
    </message>
    <message>
        <source>Alérgenos</source>
        <translation>Alérxenos</translation>
    </message>
    <message>
        <source>Gluten</source>
        <translation>Cereais que conteñen glute</translation>
    </message>
    <message>
        <source>Crustáceos</source>
        <translation>Crustáceos</translation>
    </message>
    <message>
        <source>Huevos</source>
        <translation>Ovos</translation>
    </message>
    <message>
        <source>Pescado</source>
        <translation>Peixe</translation>
    </message>
    <message>
        <source>Cacahuetes</source>
        <translation>Cacahuetes</translation>
    </message>
    <message>
        <source>Soja</source>
        <translation>Soia</translation>
    </message>
    <message>
        <source>Lácteos</source>
        <translation>Leite</translation>
    </message>
    <message>
        <source>Frutos de cáscara</source>
        <translation>Froitos de casca</translation>
    </message>
    <message>
        <source>Apio</source>
        <translation>Apio</translation>
    </message>
    <message>
        <source>Mostaza</source>
        <translation>Mostaza</translation>
    </message>
    <message>
        <source>Sésamo</source>
        <translation>Sementes de sésamo</translation>
    </message>
    <message>
        <source>Sulfitos</source>
        <translation>Dióxido de xofre e sulfitos</translation>
    </message>
    <message>
        <source>Altramuces</source>
        <translation>Altramuces</translation>
    </message>
    <message>
        <source>Moluscos</source>
        <translation>Moluscos</translation>
    </message>
    <message>
        <source>Página %1 de %2</source>
        <translation>Páxina %1 de %2</translation>
    </message>
    <message>
        <source>Menú del día</source>
        <translation>Menú do día</translation>
    </message>
    <message>
        <source>Escanea para ver la carta</source>
        <translation>Escanea para ver a carta</translation>
    </message>
</context>
</TS>
