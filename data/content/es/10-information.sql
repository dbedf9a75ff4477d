-- The information page: the first entry of the list.
INSERT INTO imageText (name, text) VALUES ('Disclaimer', '<html><head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8"><style type="text/css">body{font-family:helvetica,sans-serif;font-size:0.9em;} h2,h3{color:#227722;margin-bottom:2px;} .note{border:1px solid #c8a060;background:#fff8e8;padding:6px 10px;}</style></head><body>
<h2>Conchiva PC</h2>
<p>Conchiva PC es una obra de consulta de acupuntura auricular para profesionales formados: mapas de la oreja, protocolos de tratamiento y más de cien puntos auriculares, cada uno mostrado sobre una imagen de la oreja con su descripción.</p>
<h3>Cómo usarlo</h3>
<ul>
<li><b>Lista</b>: la lista de la izquierda contiene los mapas, los protocolos y los puntos. Haga clic en una entrada para ver sus puntos sobre la oreja y su descripción.</li>
<li><b>Búsqueda</b>: escriba en el cuadro de búsqueda para acotar la lista. El control deslizante fija la amplitud de la búsqueda: desde solo los nombres, pasando por las descripciones, hasta los protocolos que usan un punto que coincide. Sus notas siempre se incluyen en la búsqueda.</li>
<li><b>Vistas</b>: los botones anterior y posterior cambian entre la cara anterior y la posterior de la oreja cuando la entrada tiene ambas; el botón de volteo muestra la otra oreja.</li>
<li><b>Zonas de frecuencia</b>: el botón de zonas superpone las zonas de frecuencia sobre la cara anterior de la oreja; las flechas pequeñas eligen frecuencias eléctricas, colores de tratamiento o frecuencias del láser, y la descripción muestra la leyenda correspondiente.</li>
<li><b>Notas</b>: guarde su propia nota en cualquier mapa, protocolo o punto. Las notas se guardan solo en este ordenador.</li>
<li><b>Texto</b>: oculte la descripción para ver una imagen más grande.</li>
<li><b>Imprimir</b>: imprime la imagen de la entrada con su descripción.</li>
<li><b>Idioma</b>: elija inglés o español en la ventana principal.</li>
</ul>
<p>En las imágenes, los marcadores indican el tipo de punto: un círculo azul para un punto del sistema chino, un triángulo verde para un punto del sistema europeo y un cuadrado naranja para un punto maestro. Un marcador blanco es un punto secundario del protocolo mostrado; una línea sombreada señala una zona o un surco.</p>
<h3>Advertencia médica</h3>
<div class="note">
<p>Este programa es una obra de consulta para profesionales formados en acupuntura. No sustituye un diagnóstico ni un tratamiento médico, y no está pensado para el autotratamiento. La localización de los puntos varía entre escuelas y entre pacientes; busque cada punto en la propia oreja.</p>
<ul>
<li>Use agujas estériles de un solo uso y limpie antes la piel de la oreja. No puncione la piel inflamada, infectada o lesionada.</li>
<li>Embarazo: evite la estimulación intensa y los puntos del útero, los ovarios, el sistema endocrino y el bajo vientre, sobre todo en los primeros meses.</li>
<li>Tenga precaución con los pacientes que toman anticoagulantes, que tienen un trastorno de la coagulación, las defensas bajas o un marcapasos (sin estimulación eléctrica), y con los pacientes agotados, en ayunas o propensos a desmayarse. Trate con el paciente tumbado si puede desmayarse.</li>
<li>Las molestias graves o poco claras deben ponerse en manos de un médico. No aconseje nunca a un paciente que suspenda la medicación prescrita.</li>
</ul>
</div>
<h3>Estimulador</h3>
<p>Los puntos también pueden tratarse sin agujas, con un estimulador de puntos:</p>
<p><img src="[PULSENDAURL]" alt="Estimulador de puntos"></p>
</body></html>');
