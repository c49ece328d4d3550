// The main view and every page under it come in a chunk of their own, so the
// setup and lock screens start with only what they show.
import { chunk } from '../components/chunk';

export const MAIN_VIEW = chunk(() => import('./mainViewRoot'));
