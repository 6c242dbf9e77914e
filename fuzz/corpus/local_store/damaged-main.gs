{"settings":"{\"language\": 5}", "hist
=== backup ===
{"history":null,"settings":5}