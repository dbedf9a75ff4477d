-- The information page: the first entry of the list.
INSERT INTO imageText (name, text) VALUES ('Disclaimer', '<html><head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8"><style type="text/css">body{font-family:helvetica,sans-serif;font-size:0.9em;} h2,h3{color:#227722;margin-bottom:2px;} .note{border:1px solid #c8a060;background:#fff8e8;padding:6px 10px;}</style></head><body>
<h2>Conchiva PC</h2>
<p>Conchiva PC is a reference of ear acupuncture for trained practitioners: charts of the ear, treatment protocols and more than a hundred ear points, each shown on a picture of the ear with its description.</p>
<h3>How to use it</h3>
<ul>
<li><b>List</b>: the list on the left holds the charts, the protocols and the points. Click an entry to see its points on the ear and its description.</li>
<li><b>Search</b>: type in the search box to narrow the list. The slider sets how widely the search looks: from names only, through the descriptions, to the protocols that use a matching point. Your notes are always searched.</li>
<li><b>Views</b>: the anterior and posterior buttons switch between the front and the back of the ear when the entry has both; the flip button shows the other ear.</li>
<li><b>Frequency zones</b>: the zones button lays the frequency zones over the front of the ear; the small arrows choose electrical frequencies, treatment colours or laser frequencies, and the description shows the matching legend.</li>
<li><b>Notes</b>: keep your own note on any chart, protocol or point. Notes are stored on this computer only.</li>
<li><b>Text</b>: hide the description to see a larger picture.</li>
<li><b>Print</b>: prints the picture of the entry with its description.</li>
<li><b>Language</b>: choose English or Spanish in the main window.</li>
</ul>
<p>On the pictures, markers show the kind of point: a blue circle for a point of the Chinese system, a green triangle for a point of the European system, an orange square for a master point. A white marker is a secondary point of the protocol shown; a shaded line marks a zone or a groove.</p>
<h3>Medical disclaimer</h3>
<div class="note">
<p>This program is a reference for practitioners trained in acupuncture. It does not replace a medical diagnosis or medical treatment, and it is not meant for self-treatment. Point locations vary between schools and between patients; find each point on the ear itself.</p>
<ul>
<li>Use sterile, single-use needles and clean the skin of the ear first. Do not needle skin that is inflamed, infected or injured.</li>
<li>Pregnancy: avoid strong stimulation, and avoid the points of the uterus, the ovaries, the endocrine system and the lower abdomen, especially in the first months.</li>
<li>Take care with patients who take blood thinners, who have a bleeding disorder, a weak immune defence or a heart pacemaker (no electrical stimulation), and with patients who are exhausted, hungry or prone to fainting. Treat lying down where fainting is possible.</li>
<li>Serious or unclear complaints belong in the hands of a doctor. Never advise a patient to stop prescribed medication.</li>
</ul>
</div>
<h3>Stimulator</h3>
<p>The points can also be treated without needles, with a point stimulator:</p>
<p><img src="[PULSENDAURL]" alt="Point stimulator"></p>
</body></html>');
