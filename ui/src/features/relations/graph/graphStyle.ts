import type { StylesheetJson } from 'cytoscape';
import { relationColor } from './relationColors';

export interface GraphTheme {
  text: string;
  background: string;
  dimmed: number;
}

// The theme's own colours, read from the stylesheet's properties.
export function readTheme(element: Element): GraphTheme {
  const style = getComputedStyle(element);
  const pick = (name: string, fallback: string) => style.getPropertyValue(name).trim() || fallback;
  return { text: pick('--text-primary', '#1d1d1f'), background: pick('--bg-primary', '#ffffff'), dimmed: 0.15 };
}

export const NODE_SIZE = 32;

// Names sit under the avatar and are left out below 8 px on screen, so a
// large map zoomed out stays a picture rather than a smear of text.
export function graphStyle(theme: GraphTheme, large: boolean): StylesheetJson {
  return [
    {
      selector: 'node',
      style: {
        width: NODE_SIZE,
        height: NODE_SIZE,
        'background-color': 'data(color)',
        label: 'data(name)',
        color: theme.text,
        'font-size': 12,
        'text-valign': 'bottom',
        'text-margin-y': 4,
        'min-zoomed-font-size': 8,
        'text-background-color': theme.background,
        'text-background-opacity': large ? 0 : 0.7,
        'text-background-padding': '1px',
      },
    },
    {
      selector: 'node.centre',
      style: { 'border-width': 3, 'border-color': theme.text, width: NODE_SIZE * 1.4, height: NODE_SIZE * 1.4 },
    },
    {
      selector: 'edge',
      style: {
        width: 1.5,
        'line-color': 'data(color)',
        'target-arrow-color': 'data(color)',
        'target-arrow-shape': 'triangle',
        'arrow-scale': 0.8,
        'curve-style': large ? 'straight' : 'bezier',
        opacity: large ? 0.6 : 0.9,
      },
    },
    { selector: '.dimmed', style: { opacity: theme.dimmed } },
    { selector: 'edge.lit', style: { width: 3, opacity: 1, 'z-index': 10 } },
  ];
}

export function edgeColor(type: string): string {
  return relationColor(type);
}
