// Stand-in document until the real one is packed: shows that the bridge
// answers, which is all a host needs to be checked against.
const root = document.getElementById('root');
const title = document.createElement('h1');
title.textContent = 'Kinloom';
const line = document.createElement('p');
line.id = 'bridge-check';
line.textContent = '…';
root.append(title, line);

window.__KINLOOM__.invoke('check_has_master_password', {}).then(
    (value) => { line.textContent = `check_has_master_password: ${JSON.stringify(value)}`; },
    (error) => { line.textContent = `check_has_master_password failed: ${error}`; },
);
